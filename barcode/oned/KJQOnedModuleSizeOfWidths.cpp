// The module size of one width set, the narrow and wide sizes of a two-width
// set, and whether two sets' module sizes differ.
#include <algorithm>
#include <cmath>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/ModuleSizeQuarters.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kWideHighFormats = BF_CODE_39_EXTENDED | BF_CODE_39 | BF_CODE_11 | BF_MATRIX_25;

// The running shares of a histogram's widths and the widths taken from them,
// kept by the thread: asked several times for every decode.
struct ShareLists {
    std::vector<int> cumulative;
    std::vector<char> taken;
};

}  // namespace

void KJQOnedDecoderBase::StatisticModuleSizeForSingleSegmentSet(const std::vector<int>& widths, float& size,
                                                                bool useLowerBound, int percent, bool fromTop,
                                                                float minWidth, bool updateHint)
{
    if (widths.size() < 10)
        return;
    StatisticModuleSizeForSingleSegmentSet(WidthHistogram(widths), size, useLowerBound, percent, fromTop, minWidth,
                                           updateHint);
}

void KJQOnedDecoderBase::StatisticModuleSizeForSingleSegmentSet(const WidthHistogram& widths, float& size,
                                                                bool useLowerBound, int percent, bool fromTop,
                                                                float minWidth, bool updateHint)
{
    const int n = widths.total;
    if (n < 10)
        return;
    // Only negative widths: one empty bin at 0, as a list of them would give.
    static const std::vector<int> kNoWidths(1, 0);
    const std::vector<int>& histogram = widths.counts.empty() ? kNoWidths : widths.counts;
    const int maxWidth = widths.Widest();
    ShareLists& lists = PerThread<ShareLists>();
    // Every cumulative share and taken mark read below is written first, and
    // none past the histogram is read: the lists only grow, as a resize up
    // from a shorter histogram's size would clear the grown part first.
    if (lists.cumulative.size() < histogram.size()) {
        lists.cumulative.resize(histogram.size());
        lists.taken.resize(histogram.size());
    }
    int* const cumulative = lists.cumulative.data();
    char* const taken = lists.taken.data();
    // Most bins between the narrow and the wide widths are empty and keep
    // the share before them: only a bin that adds widths pays the division.
    // The shares are worked out, and the marks cleared, as far as the walk
    // below reaches, which stops past the narrow widths (the wide runs of a
    // row's quiet border lie far beyond them).
    long long running = 0;
    int share = 0;
    size_t shared = 0;
    const auto shareThrough = [&](size_t last) {
        for (; shared <= last; ++shared) {
            if (histogram[shared] != 0) {
                running += histogram[shared];
                share = static_cast<int>(100 * running / n);
            }
            cumulative[shared] = share;
            taken[shared] = 0;
        }
    };
    if (fromTop)
        percent = 100 - percent;

    long long total = 0;
    long long weighted = 0;
    for (int off : {10, 15, 20}) {
        const int low = useLowerBound ? percent - off : 0;
        int high = percent + off;
        if (mBarcodeFormat == BF_CODE_128)
            high = 35;
        else if (OnlyIn(mBarcodeFormat, kEanUpcFormats))
            high = 40;
        else if (!fromTop && OnlyIn(mBarcodeFormat, kWideHighFormats))
            high = 60;
        if (low < 0 || high > 100)
            break;
        for (int w = 0; w <= maxWidth; ++w) {
            const size_t i = static_cast<size_t>(w);
            if (i >= shared)
                shareThrough(i);
            // The shares never fall as the widths grow: past the first width
            // whose share before it is above high, none is taken.
            if (w > 0 && cumulative[i - 1] > high)
                break;
            if (taken[i] || !(static_cast<float>(w) > minWidth))
                continue;
            if (w == 0) {
                if (cumulative[0] >= low) {
                    taken[0] = 1;
                    total += histogram[0];
                }
                continue;
            }
            if (cumulative[i] < low || cumulative[i - 1] > high)
                continue;
            if (high < cumulative[i]) {
                const long long part = static_cast<long long>(n) * (high - cumulative[i - 1]) / 100;
                total += part;
                weighted += part * w;
            } else {
                taken[i] = 1;
                total += histogram[i];
                weighted += static_cast<long long>(histogram[i]) * w;
            }
        }
        if (total > 15)
            break;
    }
    if (updateHint) {
        const float share = static_cast<float>(total) / static_cast<float>(n);
        if (!mFewWideElements)
            mFewWideElements = fromTop ? share < 0.05f : share > 0.8f;
        else if (fromTop && share >= 0.1f)
            mFewWideElements = false;
    }
    // No qualifying width: store 0, which every reader takes as missing.
    size = total > 0 ? static_cast<float>(weighted) / static_cast<float>(total) : 0.0f;
}

bool KJQOnedDecoderBase::JudgeIfTwoSegmentSetHasUniformModuleSize(const std::vector<int>& a,
                                                                  const std::vector<int>& b, float& sizeA,
                                                                  float& sizeB, bool updateHint, bool useLowerBound)
{
    return JudgeIfTwoSegmentSetHasUniformModuleSize(WidthHistogram(a), WidthHistogram(b), sizeA, sizeB, updateHint,
                                                    useLowerBound);
}

bool KJQOnedDecoderBase::JudgeIfTwoSegmentSetHasUniformModuleSize(const WidthHistogram& a, const WidthHistogram& b,
                                                                  float& sizeA, float& sizeB, bool updateHint,
                                                                  bool useLowerBound)
{
    if (!(a.total >= 175 && b.total >= 175) && !mFromVectorData)
        return false;
    float x = 0.0f;
    float y = 0.0f;
    StatisticModuleSizeForSingleSegmentSet(a, x, useLowerBound, 20, false, -1.0f, false);
    StatisticModuleSizeForSingleSegmentSet(b, y, useLowerBound, 20, false, -1.0f, updateHint);
    const float smaller = std::min(x, y);
    // A missing size cannot show a difference.
    if (smaller <= 0.0f || std::fabs(x - y) / smaller <= 0.25f) {
        sizeA = sizeB = smaller <= 0.0f ? std::max(x, y) : (x + y) / 2.0f;
        return false;
    }
    sizeA = x;
    sizeB = y;
    return true;
}

bool KJQOnedDecoderBase::StatisticWideAndNarrowPeekLength(const std::vector<int>& widths, float& narrow, float& wide,
                                                          bool updateHint)
{
    return StatisticWideAndNarrowPeekLength(WidthHistogram(widths), narrow, wide, updateHint);
}

bool KJQOnedDecoderBase::StatisticWideAndNarrowPeekLength(const WidthHistogram& widths, float& narrow, float& wide,
                                                          bool updateHint)
{
    StatisticModuleSizeForSingleSegmentSet(widths, narrow, true, 30, false, -1.0f, updateHint);
    StatisticModuleSizeForSingleSegmentSet(widths, wide, true, 15, true, 1.5f * narrow, updateHint);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
