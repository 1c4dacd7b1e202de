/*
 * Holds the layout rules for reading characters of linear symbols out of a deblurred row: where a
 * character's elements lie, which table row their counts match and which module sum to expect. The
 * layout comes first, since its element count says how many counts the pattern lookup needs.
 */
#include "oned/DeblurCharLayout.h"

#include "oned/EanUpcTables.h"
#include "oned/KJQCode128FragmentDecoder.h"
#include "oned/KJQCode39FragmentDecoder.h"
#include "oned/KJQCode93FragmentDecoder.h"
#include "oned/KJQEanUpcFragmentDecoder.h"
#include "oned/OneD_Debluring.h"

namespace veltrosan {
namespace kjq {

DeblurCharLayout DeblurCharacterLayout(std::uint64_t format, int direction, int character, int realSegments)
{
    DeblurCharLayout l;
    if (character < 0)
        return l;
    const int i = character;
    if (format == kDeblurCode39) {
        // The start character's nine elements and the gap behind it fill 0 to 9, so character 0
        // begins at 10.
        l = {9, 15, 10 * (i + 1)};
    } else if (format == kDeblurCode128 || format == kDeblurCode93) {
        // Read mirrored, the stop pattern comes first, and it has 7 elements against the start's
        // 6.
        l = {6, format == kDeblurCode128 ? 11 : 9, (direction < 1 ? 7 : 6) + 6 * i};
    } else if (format == kDeblurEan13) {
        if (realSegments != 59 || i > 11)
            return l;
        // Behind 3 guard elements, six characters of 4 and 5 centre elements, character 6 begins
        // at 32.
        l = {4, 7, i < 6 ? 3 + 4 * i : 8 + 4 * i};
    } else if (format == kDeblurUpcE) {
        if (realSegments != 33 || i > 5)
            return l;
        l = {4, 7, (direction < 1 ? 6 : 3) + 4 * i};
    } else {
        return l;
    }
    if (l.first + l.elements > realSegments)
        l.elements = 0;
    return l;
}

int DeblurPatternRow(std::uint64_t format, const int* counts)
{
    switch (format) {
    case kDeblurCode39:
        return KJQIFragmentDecoder::TableRowOf(CODE39_MIDDLE_PATTERNS, kCode39Rows, kCode39Elements, counts);
    case kDeblurCode128:
        return KJQCode128FragmentDecoder::GetPatternMatchedCharIdx(counts);
    case kDeblurCode93:
        return Code93FragmentDecoder->GetPatternMatchedCharIdx(counts, kCode93Elements);
    case kDeblurEan13:
    case kDeblurUpcE:
        return KJQEanUpcFragmentDecoder::GetPatternMatchedCharIdx(counts);
    default:
        return -1;
    }
}

bool DeblurEanIsGCode(int row)
{
    return row > 9;
}

bool DeblurEanRowRefused(int direction, int character, int row)
{
    const bool g = DeblurEanIsGCode(row);
    // Right-half characters have the run widths of L codes, and an L code read backwards is a G
    // code. Direction 0 refuses nothing.
    return (direction > 0 && character >= 6 && g) || (direction < 0 && character < 6 && !g);
}

int DeblurUnitModuleSum(std::uint64_t format, int elements)
{
    if (format == kDeblurCode128)
        return elements == 6 ? 11 : elements == 7 ? 13 : 0;
    if (format == kDeblurCode93)
        return elements == 6 ? 9 : elements == 7 ? 10 : 0;
    if (format == kDeblurEan13 || format == kDeblurUpcE)
        return elements == 4 ? 7 : elements == 3 || elements == 5 || elements == 6 ? elements : 0;
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
