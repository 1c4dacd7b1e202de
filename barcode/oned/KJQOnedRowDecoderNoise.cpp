// A row's noise: its runs screened, the local limits of a noisy row, and the
// narrow runs merged.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "falvex/KJQ_ProbeLineInfoStatistics.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

using SegmentInfo = KJQOnedRowDecoder::SegmentInfo;

// Runs of a run's colour nearest to it that show the module there.
constexpr int kNoiseNeighbours = 8;

// The noise width a run's third narrowest neighbour of its colour shows.
int NoiseLimitShownBy(int third)
{
    return MathUtils::round(static_cast<float>(third) / 3.0f + 0.425f);
}

// The noise width of each run: the row's width for its colour, or less where
// the runs of that colour nearest to it show a smaller module than the row's
// mean, as where a slanted symbol's module shrinks along the row. The third
// narrowest of those runs stands for the module there, so that a speck or two
// of noise nearby does not lower it; at the row's ends they come from its
// inner side. Every run's limit is written into limits, sized to the runs.
void LocalNoiseLimits(const std::vector<SegmentInfo>& runs, int minSpace, int minBar, std::vector<int>& limits)
{
    const int n = static_cast<int>(runs.size());
    limits.resize(runs.size());
    // Through pointers: a limit stored through the list could alias either
    // list's own fields, read again at every run otherwise.
    const SegmentInfo* const run = runs.data();
    int* const out = limits.data();
    for (int k = 0; k < n; ++k) {
        const int rowLimit = run[k].color == 255 ? minBar : minSpace;
        // A run as wide as the row's limit is never merged, whatever its
        // own: runs only grow as the noise next to them is merged into them.
        if (run[k].length >= rowLimit) {
            out[k] = rowLimit;
            continue;
        }
        // Only the third narrowest neighbour is read: the three narrowest
        // are kept as they come, in increasing order.
        int narrowest[3] = {INT_MAX, INT_MAX, INT_MAX};
        const auto keep = [&narrowest](int v) {
            if (v >= narrowest[2])
                return;
            if (v >= narrowest[1]) {
                narrowest[2] = v;
                return;
            }
            narrowest[2] = narrowest[1];
            narrowest[1] = std::max(v, narrowest[0]);
            narrowest[0] = std::min(v, narrowest[0]);
        };
        int count = 0;
        for (int d = 2; count < kNoiseNeighbours && (k - d >= 0 || k + d < n); d += 2) {
            if (k - d >= 0) {
                keep(run[k - d].length);
                ++count;
            }
            if (count < kNoiseNeighbours && k + d < n) {
                keep(run[k + d].length);
                ++count;
            }
        }
        int limit = rowLimit;
        if (count >= kNoiseNeighbours / 2)
            limit = std::min(rowLimit, NoiseLimitShownBy(narrowest[2]));
        out[k] = limit;
    }
}

// The run limits of a noisy row, kept by the thread: a noisy image has
// many such rows.
struct NoiseLimitList {
    std::vector<int> limits;
};

// What a row's widths tell of its noise, screened in one pass over the
// runs: whether any run is narrower than its colour's limit (if none, no run
// is merged), and whether such a run can get a limit below the row's. The
// latter needs the third narrowest of its colour below the colour's own, so
// on most rows every run keeps the row's limit and none needs working out.
struct NoiseScreen {
    bool any = false;
    bool local = false;
};

// The three narrowest runs of one colour, in increasing order, and its count.
struct NarrowestRuns {
    int widths[3] = {INT_MAX, INT_MAX, INT_MAX};
    int count = 0;

    void Add(int v)
    {
        ++count;
        // Most runs are no narrower than the third kept: nothing to place.
        if (v >= widths[2])
            return;
        for (int& kept : widths)
            if (v < kept)
                std::swap(v, kept);
    }

    bool Any(int rowLimit) const { return widths[0] < rowLimit; }
    bool MayLower(int rowLimit) const
    {
        return Any(rowLimit) && count > kNoiseNeighbours / 2 && NoiseLimitShownBy(widths[2]) < rowLimit;
    }
};

// The runs are numbered in the same pass: a row with nothing to merge,
// most of them, is then walked once.
NoiseScreen ScreenNoise(std::vector<SegmentInfo>& runs, int minSpace, int minBar)
{
    // A branch on the colour, not an index: the colours alternate, and each
    // colour's record stays in registers.
    NarrowestRuns spaces;
    NarrowestRuns bars;
    int number = 0;
    for (SegmentInfo& run : runs) {
        run.index = number++;
        if (run.color == 255)
            bars.Add(run.length);
        else
            spaces.Add(run.length);
    }
    NoiseScreen screen;
    screen.any = bars.Any(minBar) || spaces.Any(minSpace);
    screen.local = bars.MayLower(minBar) || spaces.MayLower(minSpace);
    return screen;
}

}  // namespace

int KJQOnedRowDecoder::FilterSegmentNoise(int minSpace, int minBar, bool knownClean)
{
    // The screen reads lengths and colours alone and numbers the runs; runs
    // known clean are a kept list as cut, numbered already.
    NoiseScreen screen;
    if (!knownClean)
        screen = ScreenNoise(segments, minSpace, minBar);
    screenedClean = !screen.any;
    int merged = 0;
    if (screen.local) {
        std::vector<int>& limits = PerThread<NoiseLimitList>().limits;
        LocalNoiseLimits(segments, minSpace, minBar, limits);
        merged = KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(segments, limits);
    } else if (screen.any)
        merged = KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(segments, minSpace, minBar);
    const int n = static_cast<int>(segments.size());
    // Merges move the runs after them down.
    if (screen.any)
        for (int i = 0; i < n; ++i)
            segments[static_cast<size_t>(i)].index = i;
    lastSeg = n - 1;
    if (unitSet.size() == 1 && unitSet[0] >= 0 && unitSet[0] < static_cast<int>(decoder->mUnitPool.size()))
        decoder->mUnitPool[static_cast<size_t>(unitSet[0])].endIdx = n - 1;
    return merged;
}

}  // namespace kjq
}  // namespace veltrosan
