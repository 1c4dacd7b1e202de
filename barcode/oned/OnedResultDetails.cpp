/*
 * Copies start and stop information from a decoder's finished unit list into the result details.
 * The list holds indexes into the unit pool, and its first and last entries are taken as the start
 * and stop units.
 */
#include "oned/OnedResultDetails.h"

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;

}  // namespace

void FillOnedResultDetails(const KJQOnedDecoderBase& decoder, std::uint64_t f, zxing::OneDResultDetails& details)
{
    const std::vector<int>& indexes = decoder.mDecodeResultUnitIndexes;
    // With fewer than four units the details stay exactly as the caller passed them.
    if (indexes.size() < 4)
        return;
    const OnedUnit& first = decoder.mUnitPool[static_cast<size_t>(indexes.front())];
    const OnedUnit& last = decoder.mUnitPool[static_cast<size_t>(indexes.back())];
    if (f == BF_CODE_39 || f == BF_CODE_39_EXTENDED || f == BF_CODE_93 || f == BF_CODABAR) {
        details.startCharacter = static_cast<std::uint8_t>(first.candidates[0].ch);
        details.stopCharacter = static_cast<std::uint8_t>(last.candidates[0].ch);
    } else {
        details.startCharacter = 0;
        details.stopCharacter = 0;
    }
    // Several EAN/UPC bits may be set together, but one bit outside the mask ends the work here.
    if (f == 0 || (f & ~kEanUpcMask) != 0)
        return;
    // A position of 250 becomes 0.025.
    details.startPatternRange[0] = first.startIdx / 10000.0f;
    details.startPatternRange[1] = first.endIdx / 10000.0f;
    details.endPatternRange[0] = last.startIdx / 10000.0f;
    details.endPatternRange[1] = last.endIdx / 10000.0f;
    for (int index : indexes) {
        const OnedUnit& unit = decoder.mUnitPool[static_cast<size_t>(index)];
        // Without a centre guard, as in UPC-E, the middle range keeps its earlier value.
        if (unit.status == OUS_MIDDLE) {
            details.middlePatternRange[0] = unit.startIdx / 10000.0f;
            details.middlePatternRange[1] = unit.endIdx / 10000.0f;
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
