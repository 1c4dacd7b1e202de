#pragma once

#include <vector>

#include "oned/KJQDatabarDecoder.h"

namespace veltrosan {
namespace kjq {

// GS1 DataBar Stacked and Stacked Omnidirectional: the two halves of the
// symbol lie on two symbol rows, each decoded from its own finder; the
// measured height tells Stacked from Stacked Omnidirectional.
class KJQDataBarStackedDecoder : public KJQDatabarDecoder {
public:
    KJQDataBarStackedDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    KJQDataBarStackedDecoder(VTContourImg* contour, const CImageParameters* params);
    ~KJQDataBarStackedDecoder() override = default;

    // The 46 x 2 module matrix of the 42 character and finder widths.
    VTRef<zxing::BitMatrix> GetBitMatrix(const std::vector<int>& widths) override;
    bool UpdateGroupRowsInfo(bool reversed) override;
    VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag) override;

    // Splits the probe rows with a right-side finder by the colour of its
    // first element: a space for the upper symbol row, a bar for the lower.
    void DivideAllDecodeRows();

    RowGroups mRowGroups;
    std::vector<std::vector<int>> mGroupResults;

private:
    void ResetSeekState();
};

}  // namespace kjq
}  // namespace veltrosan
