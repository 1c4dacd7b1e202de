#pragma once

#include <array>
#include <vector>

#include "oned/KJQDatabarExpandedDecoder.h"

namespace veltrosan {
namespace kjq {

// GS1 DataBar Expanded Stacked: the probe rows are grouped into symbol rows,
// the symbol rows are chained by their finder values, each is read with the
// Expanded machinery and the rows' units are joined into one symbol.
class KJQDataBarExpandedStackedDecoder : public KJQDatabarExpandedDecoder {
public:
    using RowList = std::vector<VTRef<KJQOnedRowDecoder>>;

    KJQDataBarExpandedStackedDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                     const CImageParameters* params);
    KJQDataBarExpandedStackedDecoder(VTContourImg* contour, const CImageParameters* params);
    ~KJQDataBarExpandedStackedDecoder() override = default;

    // Finder value next may follow finder value previous (A1 = 0 ... F2 = 11)
    // in one of the symbol's finder sequences.
    bool IsConnected(int previous, int next) override;
    VTRef<zxing::BitMatrix> GetBitMatrix(const std::vector<int>& widths) override;
    bool UpdateGroupRowsInfo(bool reversed) override;
    VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag) override;
    std::array<int, 2> DealStartAndEnd(int which) override;
    bool FindBarcodeBound(VTPoint_<int>* corners, int minSegments, bool reversed, bool composite) override;

    // Symbol rows of the probe rows, chained from the row starting with A1.
    void DivideAllDecodeRows(bool reverse);
    // Finders per symbol row and in the last row from the last finder;
    // re-reads the rows printed right to left. False when they do not fit.
    bool GetFinderPatternNoPerRow(bool reverse);
    // Renormalises the segments beyond the rows' outer finders so that the
    // outside characters fill the bounds left to them.
    void ExtendRowAfterAlign(float factor, const std::array<int, 2>& startEnd);
    // Whether symbol row index of count rows is printed right to left.
    bool IsReversedRow(int index, int count) const;

    std::vector<RowList> mRowGroups;
    std::vector<std::vector<int>> mRowResults;
    int mFindersPerRow = 0;
    int mFindersInLastRow = 0;
    int mMatrixPairsPerRow = 0;
    int mFirstRowLastFinder = -1;
    int mLastFinder = -1;

private:
    // One reading of the symbol rows at the current probe-row ratio.
    VTRef<zxing::Result> DecodeSymbolRows(bool reverse, bool secondFlag);

    // Finders per row of the symbol row being decoded.
    int mCurrentFindersPerRow = 0;
};

// Finders of a symbol whose last finder has this value, by the segments its
// symbol rows span between their outer finders; 0 when none ends so.
int ExpandedFinderCount(int lastFinder, int span);

// The other symbol length ending with the same finder as one of this many
// finders; 0 when no other does.
int OtherExpandedFinderCount(int finders);

// Finders in the first row of a symbol of this many finders whose first row
// ends with that finder; 0 when its sequence has no such finder.
int FindersPerFirstRow(int finders, int firstRowLastFinder);

// Rows without a start or an end unit move to the back, in order.
void SortDecodeRows(std::vector<VTRef<KJQOnedRowDecoder>>& rows);

}  // namespace kjq
}  // namespace veltrosan
