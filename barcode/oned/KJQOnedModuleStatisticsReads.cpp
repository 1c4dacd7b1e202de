// The module sizes of the quarters read back: their averages, the size the
// pattern matches take and the bar/space amendments.
#include <algorithm>
#include <cmath>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/ModuleSizeQuarters.h"

namespace veltrosan {
namespace kjq {

namespace {

// The averaging mask below holds these formats and more; a format found only there is averaged
// from its narrow widths by GetAverModuleSize, while GetAmendedVal still reads the module fields
// for it.
constexpr std::uint64_t kTwoWidthFormats = 0x1000200219ULL;
constexpr std::uint64_t kTwoWidthAveragingFormats = 0x1001200619ULL;

// Mean of the positive values of the given fields over quarters from..to;
// 0 when there is none.
// A second field below 0 takes the first alone; the values add up quarter
// by quarter, the first field's before the second's.
float QuarterAverage(const float (&quarters)[4][6], int from, int to, int field, int second = -1)
{
    float sum = 0.0f;
    int count = 0;
    const auto add = [&](float v) {
        // A quarter without a measurement is left out of the divisor as well: 3, 0 and 5 give 4,
        // not 2.67.
        if (v > 0.0f) {
            sum += v;
            ++count;
        }
    };
    for (int q = from; q <= to; ++q) {
        add(quarters[q][field]);
        if (second >= 0)
            add(quarters[q][second]);
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

}  // namespace

// Selector 0 reads the spaces of quarters 0 and 1, selector 1 the bars of quarters 2 and 3, and
// other values, such as the -1 many callers pass, both kinds over all four. A result of 0 means
// nothing was measured, so test it before dividing by it.
float KJQOnedDecoderBase::GetAverModuleSize(int selector, int) const
{
    int spaceField = kSpaceModule;
    int barField = kBarModule;
    if (mBarcodeFormat & kTwoWidthAveragingFormats) {
        spaceField = kSpaceNarrow;
        barField = kBarNarrow;
        // Only bar widths are measured for Industrial 2 of 5.
        if (mBarcodeFormat == BF_INDUSTRIAL_25) {
            if (selector == 0)
                return 0.0f;
            // Naming the bar field twice doubles sum and count alike, so the mean stays that of
            // the bars: 4 and 6 give 20 / 4 = 5.
            spaceField = barField;
        }
    }
    if (selector == 0)
        return QuarterAverage(mQuarterModuleSizes, 0, 1, spaceField);
    if (selector == 1)
        return QuarterAverage(mQuarterModuleSizes, 2, 3, barField);
    return QuarterAverage(mQuarterModuleSizes, 0, 3, spaceField, barField);
}

// Returns 0 for "no usable size". With normalised set, the size is in parts per 10000 of the image
// width: 4 pixels in 800 columns give 50.
float KJQOnedDecoderBase::GetPatternMatchModuleSize(bool normalised, int selector, int)
{
    if (mModuleSizeStatus & (2 | 4))
        return 0.0f;
    const float a = GetAverModuleSize(selector, -1);
    if (a <= 3.0f)
        return 0.0f;
    if (normalised) {
        // The width is fetched once and kept in the member, which GetBlackWhiteAmendedVal divides
        // by too.
        if (mNormalizeLength < 1) {
            const VTMatrix* image = GetCodeAreaBinImage();
            if (image != nullptr)
                mNormalizeLength = image->cols();
        }
        if (mNormalizeLength < 1)
            return 0.0f;
        return a / static_cast<float>(mNormalizeLength) * 10000.0f;
    }
    return a;
}

// The amendment is half of what spaces measure more than bars: spaces of 6 and bars of 4 give 1,
// and moving 1 from space to bar makes both 5. It is negative when bars are wider, and the old
// values stay if either average is missing.
void KJQOnedDecoderBase::GetAmendedVal()
{
    if ((mModuleSizeStatus & 1) == 0 || mBarcodeFormat == BF_INDUSTRIAL_25)
        return;
    const bool twoWidth = (mBarcodeFormat & kTwoWidthFormats) != 0;
    const int spaceField = twoWidth ? kSpaceNarrow : kSpaceModule;
    const int barField = twoWidth ? kBarNarrow : kBarModule;
    auto average = [&](int from, int to, int field) {
        return QuarterAverage(mQuarterModuleSizes, from, to, field);
    };
    const float s1 = average(0, 1, spaceField), b1 = average(0, 1, barField);
    const float s2 = average(2, 3, spaceField), b2 = average(2, 3, barField);
    // These formats may amend each half of the symbol by itself, but only if all four averages
    // exist; otherwise one value serves both halves.
    if ((mBarcodeFormat & (BF_EAN_13 | BF_EAN_8 | BF_UPC_A)) && (mModuleSizeStatus & 2) && s1 > 0 && b1 > 0 &&
        s2 > 0 && b2 > 0) {
        mBarSpaceAmend[0] = (s1 - b1) / 2.0f;
        mBarSpaceAmend[1] = (s2 - b2) / 2.0f;
        return;
    }
    const float s = average(0, 3, spaceField), b = average(0, 3, barField);
    if (s > 0 && b > 0)
        mBarSpaceAmend[0] = mBarSpaceAmend[1] = (s - b) / 2.0f;
}

void* KJQOnedDecoderBase::GetBlackWhiteAmendedVal(bool normalised)
{
    if (mBarSpaceAmend[0] <= 0.0f)
        GetAmendedVal();
    // The cast drops the fraction: an amendment of 1 at length 800 is 12.5 and is stored as 12.
    if (mBarSpaceAmendNormalized[0] < 1 && mNormalizeLength > 0)
        for (int i = 0; i < 2; ++i)
            mBarSpaceAmendNormalized[i] =
                static_cast<int>(mBarSpaceAmend[i] / static_cast<float>(mNormalizeLength) * 10000.0f);
    // The pointer leads into this object, and the caller must read it as the array its own flag
    // selected.
    return normalised ? static_cast<void*>(mBarSpaceAmendNormalized) : static_cast<void*>(mBarSpaceAmend);
}

float KJQOnedDecoderBase::StatisticBlackWhiteVarNormalized()
{
    if (mProbeRows.empty() || mProbeRows.front()->segments.empty())
        return 0.0f;
    const auto& first = mProbeRows.front()->segments.front();
    // Normalised units per pixel, taken from the very first run in whole numbers: 53 / 4 gives 13.
    const int scale = first.length > 0 ? first.normalizedLength / first.length : 0;
    WidthHistogram barSet, spaceSet;
    for (const auto& row : mProbeRows) {
        if (row->segments.size() <= 9)
            continue;
        for (const auto& s : row->segments)
            (s.color == 255 ? barSet : spaceSet).Add(s.length);
    }
    float s = 0.0f, b = 0.0f;
    StatisticModuleSizeForSingleSegmentSet(spaceSet, s, false, 20, false, -1.0f, false);
    StatisticModuleSizeForSingleSegmentSet(barSet, b, false, 20, false, -1.0f, false);
    // A difference counts from a quarter of the smaller size on, and only if the larger is at
    // least 5 pixels. Spaces of 6, bars of 4 and a scale of 12 return 12; 5 against 4.5 returns 0.
    const float smaller = std::min(s, b);
    if (smaller > 0.0f && std::fabs(s - b) / smaller >= 0.25f && std::max(s, b) >= 5.0f)
        return static_cast<float>(scale) * (s - b) * 0.5f;
    return 0.0f;
}

}  // namespace kjq
}  // namespace veltrosan
