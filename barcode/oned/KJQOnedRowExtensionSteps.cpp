// The elements one extension step covers: a character's, by format.
#include "falvex/BarcodeFormats.h"
#include "oned/EanUpcFormatMasks.h"
#include "oned/KJQOnedDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kAddOn = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;

}  // namespace

// Elements are bars and spaces, including the gap that sets characters apart: Code 39 has nine and
// a gap, giving 10, while the 10 of ITF cover a pair of digits. Each case matches a single format;
// -1 means there is no step size.
int OnedCharacterElements(std::uint64_t f, int dataBarElements)
{
    switch (f) {
    case BF_UPC_A:
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_E:
        return 4;
    case BF_CODE_128:
    case BF_CODE_93:
    case BF_CODE_11:
    case BF_MATRIX_25:
        return 6;
    case BF_CODABAR:
    case BF_MSI_CODE:
        return 8;
    case BF_CODE_39:
    case BF_ITF:
    case BF_INDUSTRIAL_25:
        return 10;
    case BF_GS1_DATABAR_LIMITED:
        return 14;
    default:
        return (f & BF_GS1_DATABAR) != 0 && (f & ~BF_GS1_DATABAR) == 0 ? dataBarElements : -1;
    }
}

int KJQOnedDecoder::ElementsPerStep(const SeekUnitStartPt* a, const SeekUnitStartPt* b) const
{
    const std::uint64_t f = mBarcodeFormat;
    if ((f & kEanUpcMask) != 0 && (f & ~kEanUpcMask) == 0)
        return 4;
    if (f != 0 && (f & ~kAddOn) == 0)
        return 4;
    // Phase 2 forwards and phase 1 backwards both lead to phase 0, the finder with its 5 elements;
    // otherwise the step is sized for a character of 8.
    if (f == BF_GS1_DATABAR_EXPANDED || f == BF_GS1_DATABAR_EXPANDED_STACKED)
        return a != nullptr && b != nullptr && a->phase == 2 && b->phase == 1 ? 5 : 8;
    // Only DataBar Limited steps over whole DataBar characters.
    if ((f & BF_GS1_DATABAR) != 0 && f != BF_GS1_DATABAR_LIMITED)
        return -1;
    return OnedCharacterElements(f, -1);
}

}  // namespace kjq
}  // namespace veltrosan
