// Unit-size plausibility of an assembled result: neighbour characters of
// like length, guards and middle no wider than their modules allow.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;  // 0x1E0

int Length(const OnedUnit& unit)
{
    return unit.endIdx - unit.startIdx;
}

bool IsGuard(const OnedUnit& unit)
{
    return unit.status == OUS_START || unit.status == OUS_STOP;
}

// Code 39 in any of its readings (Full ASCII, Code 32) and nothing else.
bool IsCode39Reading(std::uint64_t format)
{
    constexpr std::uint64_t kCode39Family = BF_CODE_39 | BF_CODE_39_EXTENDED | BF_CODE_32;
    return (format & BF_CODE_39) != 0 && (format & ~kCode39Family) == 0;
}

// Code 39 characters are all three wide and six narrow elements long, so the
// characters of one reading are equally long; perspective changes that only
// gradually along the code. Codabar characters have two or three wide of
// seven elements, a sixth longer at most. Characters two apart that differ by
// half or more come from rows of different scales joined at one place: such
// a reading repeats or drops characters, and without a check character
// nothing else would refuse it.
bool EvenCharacterLengths(const std::vector<int>& lengths)
{
    constexpr double kMaxRatio = 1.5;
    for (size_t k = 0; k + 2 < lengths.size(); ++k) {
        const double a = lengths[k] + 1.0, b = lengths[k + 2] + 1.0;
        if (std::max(a, b) > kMaxRatio * std::min(a, b))
            return false;
    }
    return true;
}

// Every EAN/UPC digit is seven modules wide and every Code 128 character
// eleven, so two neighbours differ by little more than where their edges
// fell: a quarter of the shorter and two pixels. A wider step comes from
// another code's elements cut into characters (a Matrix 2 of 5 symbol read
// light on dark gave UPC-E digits of six and nine modules side by side; the
// 43 elements of an EAN-8 passed as four Code 128 characters of 7 to 11 of
// its modules). Half the shorter stays the bound at any size, and the only
// one when the pixel's length is unknown (zero).
bool EvenNeighbourCharacters(int la, int lb, double pixel)
{
    const double shorter = std::min(la, lb) + 1.0;
    const double allowed = pixel > 0.0 ? std::min(0.5 * shorter, 0.25 * shorter + 2.0 * pixel) : 0.5 * shorter;
    return std::abs(la - lb) <= allowed;
}

}  // namespace

bool KJQOnedDecoderBase::IsValidDecodeResult()
{
    const std::vector<int>& list = mDecodeResultUnitIndexes;
    if (list.empty())
        return false;
    const auto unit = [&](size_t k) -> const OnedUnit& { return mUnitPool[static_cast<size_t>(list[k])]; };
    const size_t n = list.size();
    const double pixel = mNormalizeLength > 0 ? 10000.0 / mNormalizeLength : 0.0;

    if ((mBarcodeFormat & kEanUpcMask) != 0) {
        const int m = NormalisedModule();
        for (size_t k = 0; k + 1 < n; ++k) {
            const OnedUnit& a = unit(k);
            const OnedUnit& b = unit(k + 1);
            const int la = Length(a), lb = Length(b);
            if ((a.status & 1) && (b.status & 1)) {
                if (!EvenNeighbourCharacters(la, lb, pixel))
                    return false;
                continue;
            }
            int factor = 0;
            if (IsGuard(a) && la > 5 * m)
                factor = 5;
            else if (a.status == OUS_MIDDLE && la > 8 * m)
                factor = 8;
            if (factor != 0) {
                const int measured = CalcModuleSize(a.status);
                if (measured <= 0 || factor * measured < la)
                    return false;
            }
        }
        const OnedUnit& last = unit(n - 1);
        if (last.status == OUS_STOP && ((mBarcodeFormat == BF_UPC_E && Length(last) > 9 * m) ||
                                        (mBarcodeFormat == BF_EAN_8 && Length(last) > 5 * m)))
            return false;
    }
    if (IsCode39Reading(mBarcodeFormat) || mBarcodeFormat == BF_CODABAR) {
        std::vector<int> lengths;
        lengths.reserve(n);
        for (size_t k = 0; k < n; ++k)
            if (!IsGuard(unit(k)))
                lengths.push_back(Length(unit(k)));
        if (!EvenCharacterLengths(lengths))
            return false;
    }
    if ((mBarcodeFormat & BF_CODE_128) && n >= 2) {
        if (Length(unit(0)) >= 1.4 * Length(unit(n - 1)))
            return false;
        // The start and the characters up to the check; the stop is 13 modules.
        // Units without a measured span (a start or stop taken as given) say nothing.
        for (size_t k = 0; k + 2 < n; ++k) {
            const int la = Length(unit(k)), lb = Length(unit(k + 1));
            if (la > 0 && lb > 0 && !EvenNeighbourCharacters(la, lb, pixel))
                return false;
        }
    }
    if ((mBarcodeFormat & BF_MSI_CODE) && n >= 2 && Length(unit(0)) > 0.4 * Length(unit(1)))
        return false;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
