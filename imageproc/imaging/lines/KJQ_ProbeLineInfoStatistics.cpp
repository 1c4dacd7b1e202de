#include "falvex/KJQ_ProbeLineInfoStatistics.h"

namespace veltrosan {
namespace kjq {

namespace {

using Run = VT_BinaryImageProbeLine::SegmentInfo;

// Merges the runs under their limit (limitOf(k) for the run given at k)
// into their neighbours. One pass that moves each kept run down once,
// instead of erasing (and moving all runs after) at every merge.
template <typename LimitOf>
int MergeNoiseRuns(std::vector<Run>& runs, LimitOf limitOf)
{
    auto absorb = [](Run& into, const Run& from) {
        into.length += from.length;
        into.normalizedLength += from.normalizedLength;
    };
    int noise = 0;
    size_t kept = 0;
    size_t r = 0;
    while (r < runs.size()) {
        if (runs[r].length >= limitOf(r)) {
            if (kept != r)
                runs[kept] = runs[r];
            ++kept;
            ++r;
            continue;
        }
        ++noise;
        // Leading noise grows the run after it, which is judged next.
        if (kept == 0) {
            if (r + 1 < runs.size())
                absorb(runs[r + 1], runs[r]);
            ++r;
            continue;
        }
        // Any other goes with its follower into the run kept before it.
        Run& previous = runs[kept - 1];
        absorb(previous, runs[r]);
        if (r + 1 < runs.size())
            absorb(previous, runs[r + 1]);
        r += 2;
    }
    runs.resize(kept);
    return noise;
}

}  // namespace

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        int minWidthOther, int minWidth255)
{
    return MergeNoiseRuns(runs, [&runs, minWidthOther, minWidth255](size_t k) {
        return runs[k].color == 255 ? minWidth255 : minWidthOther;
    });
}

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        const std::vector<int>& limits)
{
    if (limits.size() != runs.size())
        return 0;
    return MergeNoiseRuns(runs, [&limits](size_t k) { return limits[k]; });
}

}  // namespace kjq
}  // namespace veltrosan
