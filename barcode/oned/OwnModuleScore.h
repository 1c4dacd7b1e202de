#pragma once

#include <cstdint>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/DecodeFragmentInfo.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/OnedPattern.h"
#include "oned/PatternFormatInfo.h"
#include "oned/PatternTable.h"

namespace veltrosan {
namespace kjq {

// One pixel in the row's width unit: the allowed outlier excess.
inline int OnePixel(const PatternFormatInfo* f)
{
    return f != nullptr && f->pixelScale > 0 ? f->pixelScale : 10;
}

// Whether each of count widths lies within its tolerance at module m, but
// for at most one beyond it by up to pixel (none where pixel < 0). Inline in
// its callers: most windows judged fail here, before any is scored.
[[gnu::always_inline]] inline bool WithinTolerancesAtModule(const int* widths, int count, const int* reference, int m,
                                                            int pixel)
{
    bool spent = false;
    for (int i = 0; i < count; ++i) {
        int tolerance = 0;
        int unused = 0;
        KJQCalculatorCommon::CalcOneSegmentVarCoefficient(reference[i], m, tolerance, unused);
        const int d = std::abs(widths[i] - reference[i] * m);
        if (d <= tolerance)
            continue;
        if (spent || d > pixel)
            return false;
        spent = true;
    }
    return true;
}

// True where KJQIFragmentDecoder::GetPatternMatchScore of an EAN/UPC digit's
// widths surely scores 0: it measures them at their sum over seven modules,
// and one is beyond its tolerance there. False where they may score. The
// caller gives the sum of the table's element count of widths, added as it
// wrote them: read back as one vector, the widths wait for their stores.
inline bool DigitMissesPattern(const PatternFormatInfo& f, const PatternTable& table, const int* widths,
                               int patternIndex, int sum)
{
    // The path the score takes for a digit whose module is given: it judges
    // every element before scoring any.
    constexpr std::uint64_t kEanUpc = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
    const std::uint64_t format = f.format;
    if (format == 0 || (format & ~kEanUpc) != 0 || f.fixedWidthMode == 1 || f.estimateModule || f.deblurred ||
        f.exactOnce || table.patterns == nullptr || patternIndex < 0 || patternIndex >= table.patternCount)
        return false;
    const int n = table.elementCount;
    if (n <= 0 || n > 2 * OnedPattern::kMaxElements)
        return false;
    // Sums under seven make no module. Above, the quotient by seven as a
    // multiply and shift (ceil(2^35 / 7), exact for every positive int): the
    // compiler left a division on this path, and the screen waited for it.
    if (sum < 7)
        return true;
    const int m = static_cast<int>((static_cast<std::uint64_t>(sum) * 0x124924925ULL) >> 35);
    const int pixel = f.allowOneOutlier ? OnePixel(&f) : -1;
    return !WithinTolerancesAtModule(widths, n, table.patterns + patternIndex * n, m, pixel);
}

// KJQIFragmentDecoder::ScoreAtOwnModule of one reference row (count in
// 1..OnedPattern::kMaxElements, summing to refSum > 0) for windows of widths
// a slide scores one after another: what the score reads of the format is
// read once, and the judging most windows end in stays inline in the slide.
class OwnModuleScore {
public:
    OwnModuleScore(const DecodeFragmentInfo& info, const int* reference, int count, int refSum)
        : info_(info), reference_(reference), count_(count), refSum_(refSum)
    {
        const PatternFormatInfo& f = *info.formatInfo;
        estimate_ = f.estimateModule;
        moduleSize_ = f.moduleSize;
        above_ = 2.5f * f.moduleSize;
        below_ = 0.3f * f.moduleSize;
        pixel_ = f.allowOneOutlier ? OnePixel(&f) : -1;
    }

    // The score of the window at widths, summed to widthSum by the caller
    // (read only where the module is measured from the widths). A Count
    // known when compiled (the count given, as the three elements of the
    // EAN/UPC guards) unrolls the judging.
    template <int Count = 0>
    [[gnu::always_inline]] int OfSum(const int* widths, int widthSum) const
    {
        const int count = Count > 0 ? Count : count_;
        int m = moduleSize_;
        if (estimate_) {
            m = widthSum / refSum_;
            if (moduleSize_ > 0 && (m > above_ || m < below_))
                return 0;
        }
        if (m <= 0 || !WithinTolerancesAtModule(widths, count, reference_, m, pixel_))
            return 0;
        return KJQIFragmentDecoder::ScoreFittingWidths(info_, widths, count, reference_, m);
    }

    // The score of the window at widths.
    template <int Count = 0>
    [[gnu::always_inline]] int At(const int* widths) const
    {
        const int count = Count > 0 ? Count : count_;
        int sum = 0;
        if (estimate_)
            for (int i = 0; i < count; ++i)
                sum += widths[i];
        return OfSum<Count>(widths, sum);
    }

private:
    const DecodeFragmentInfo& info_;
    const int* reference_;
    int count_;
    int refSum_;
    bool estimate_ = false;
    int moduleSize_ = 0;
    float above_ = 0.0f;  // past these the measured module is not the format's
    float below_ = 0.0f;
    int pixel_ = -1;
};

}  // namespace kjq
}  // namespace veltrosan
