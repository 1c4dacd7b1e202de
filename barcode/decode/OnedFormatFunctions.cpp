/*
 * Holds the small rules for choosing and ranking linear formats: score lookup, candidate order,
 * the formats for a deblurred row and the choice of fragment decoder. Formats are bit masks, so a
 * test with & succeeds on one shared bit, while == needs the whole mask. The functions keep no
 * state between calls, and the two decoder setters share one lookup.
 */
#include "decode/OnedFormatFunctions.h"

#include <algorithm>
#include <utility>

#include "api/CImageParameters.h"
#include "falvex/BarcodeFormats.h"
#include "oned/FragmentDecoderFamilies.h"
#include "oned/DataBarFragmentDecoders.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcGroup = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr std::uint64_t kEanUpcAll = kEanUpcGroup | BF_UPC_E;
constexpr std::uint64_t kAddOns = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;

// The DataBar decoders first, then the families.
KJQIFragmentDecoder* FamilyDecoder(std::uint64_t format)
{
    if (KJQIFragmentDecoder* dataBar = DataBarFragmentDecoderOf(format))
        return dataBar;
    return GetFamilyFragmentDecoder(FragmentDecoderFamilyOf(format));
}

}  // namespace

int GetLocatedFormat(const BarcodeFormatContainer& container)
{
    // The place in this list decides, not the value of the bit: a locatedType of 0x6 gives 0x4,
    // because 0x4 is listed before 0x2.
    static const int order[] = {0x1, 0x8, 0x4, 0x2, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x800};
    for (int type : order)
        if (container.locatedType & type)
            return type;
    return 0;
}

bool IsOptionExistUPCA(const CImageParameters* params)
{
    return params != nullptr && (params->getBarcodeFormat() & static_cast<int>(BF_UPC_A)) != 0;
}

int GetOnedFormatConfScore(std::uint64_t format, const std::vector<OnedFormatInfo>& candidates, int* scores)
{
    scores[0] = scores[1] = 0;
    if (format == kAddOns)
        return -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::uint64_t f = candidates[i].format;
        bool match;
        // Code 39 Extended borrows the scores of the plain Code 39 candidate. This needs format to
        // be exactly that bit; a wider mask goes on to the tests below.
        if (format == BF_CODE_39_EXTENDED)
            match = f == BF_CODE_39;
        else if (format & kEanUpcGroup)
            match = (f & kEanUpcGroup) != 0;
        else
            match = (f & format) != 0;
        if (match) {
            scores[0] = candidates[i].directionScore[0];
            scores[1] = candidates[i].directionScore[1];
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::uint64_t GetOnedDeblurPossibleFormats(std::uint64_t formats, const std::vector<int>& widths, int twoWidthKind)
{
    // In the wide/narrow masks, bit 0x1 is kept only beside Code 39 and bit 0x400 only beside Code
    // 39 Extended.
    if (twoWidthKind != 0) {
        const bool code39 = (formats & BF_CODE_39) != 0;
        const bool extended = (formats & BF_CODE_39_EXTENDED) != 0;
        // Code 32 is a reading of a Code 39 text: it goes where Code 39 goes.
        const std::uint64_t code32 = code39 || extended ? formats & BF_CODE_32 : 0;
        if (code39 && extended)
            return (formats & 0x619) | code32;
        if (code39)
            return (formats & 0x219) | code32;
        return (formats & (extended ? 0x618 : 0x218)) | code32;
    }
    return formats & (widths.size() < 50 ? 0x299E6 : 0x298A6);
}

bool CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b)
{
    const int ka = std::max(a.directionScore[0], a.directionScore[1]);
    const int kb = std::max(b.directionScore[0], b.directionScore[1]);
    if (ka != kb)
        return ka > kb;
    // Two whole-group entries with equal scores must give false in both directions, or the order
    // would not be valid for std::sort.
    if (a.format == kEanUpcAll)
        return false;
    return b.format == kEanUpcAll;
}

// The entries of positions index values directly, so they must lie inside that array. For
// positions 3, 7, 9 with values 5, 8, 6 and an outCount of 4, out becomes 7, 9, 3, 0.
void CalcPeakSamplePos(const std::vector<int>& positions, int* out, int outCount, const double* values)
{
    std::vector<std::pair<int, double>> peaks;
    peaks.reserve(positions.size());
    for (int p : positions)
        peaks.emplace_back(p, values[p]);
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fill(out, out + std::max(outCount, 0), 0);
    const std::size_t n = std::min(peaks.size(), static_cast<std::size_t>(std::max(outCount, 0)));
    for (std::size_t i = 0; i < n; ++i)
        out[i] = peaks[i].first;
}

KJQIFragmentDecoder* SetFragmentDecoder2(std::uint64_t format)
{
    if (format == BF_TWO_DIGIT_ADD_ON || format == BF_FIVE_DIGIT_ADD_ON)
        format = kAddOns;
    return FamilyDecoder(format);
}

KJQIFragmentDecoder* SetFragmentDecoder(std::uint64_t format)
{
    // A single add-on gives null here, while the mask of the pair passes on to the lookup.
    if (format == BF_TWO_DIGIT_ADD_ON || format == BF_FIVE_DIGIT_ADD_ON)
        return nullptr;
    if (format == BF_CODE_32 || format == (BF_CODE_32 | BF_CODE_39) ||
        format == (BF_CODE_32 | BF_CODE_39 | BF_CODE_39_EXTENDED))
        format = BF_CODE_39;
    return FamilyDecoder(format);
}

}  // namespace kjq
}  // namespace veltrosan
