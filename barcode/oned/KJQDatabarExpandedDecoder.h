#pragma once

#include <array>
#include <vector>

#include "oned/KJQOnedDecoder.h"

namespace veltrosan {
namespace kjq {

// GS1 DataBar Expanded over many rows: the rows' outermost finders act as
// start and stop, the row extension reads characters and finders between
// them, then the characters beyond the two finders are read, and finders
// no row could read are filled in from the symbol's finder sequence.
class KJQDatabarExpandedDecoder : public KJQOnedDecoder {
public:
    KJQDatabarExpandedDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    KJQDatabarExpandedDecoder(VTContourImg* contour, const CImageParameters* params);
    ~KJQDatabarExpandedDecoder() override = default;

    // out[0] answers a, out[1] answers b: the pool index of the character
    // beyond the row's finder, -1 for none.
    bool ExtendSingleRowOutside(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                int* out) override;
    VTRef<zxing::Result> DecodeSingleLine(std::vector<SegmentInfo>& segments,
                                          const std::vector<DeblurResultBar>& bars, bool reversed, int rowNo,
                                          std::uint64_t format, oneDIntermediateResultInfo& info,
                                          bool deblurMatching, int lengthScale) override;
    std::array<int, 2> DealStartAndEnd(int which) override;
    bool FindBarcodeBound(VTPoint_<int>* corners, int minSegments, bool reversed, bool composite) override;
    bool GetHasStartOrEndRows(std::vector<int>& startRows, std::vector<int>& stopRows, int mode) override;
    bool IsDecodeComplete() override;
    void CompleteDecodeResult() override;
    void ExtendOutside(SeekUnitStartPt& a, SeekUnitStartPt& b, bool reverse) override;

    // Decodes the count segments beyond the row's start finder (seek point
    // number 1) or end finder (otherwise), toward the seek point's
    // direction, into the row's unit set; false when nothing fits there.
    bool CalOutsideUnitSegments(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row, int count, int* out);

protected:
    // The row's start and end finder units, null when it lacks either.
    const OnedUnit* RowFinder(const KJQOnedRowDecoder& row, bool end) const;
    // Adds gaps so that the row's unit set reaches segments from..to.
    void WidenRowUnits(KJQOnedRowDecoder& row, int from, int to);
};

}  // namespace kjq
}  // namespace veltrosan
