#include "falvex/KJQ_ProbeLineInfoStatistics.h"

namespace veltrosan {
namespace kjq {

namespace {

using Run = VT_BinaryImageProbeLine::SegmentInfo;

// Merges the runs under their limit (limitOf(k) for the run now at k) into
// their neighbours; erased(k, count) is told of every count runs removed at k.
template <typename LimitOf, typename Erased>
int MergeNoiseRuns(std::vector<Run>& runs, LimitOf limitOf, Erased erased)
{
    auto absorb = [](Run& into, const Run& from) {
        into.length += from.length;
        into.normalizedLength += from.normalizedLength;
    };
    int noise = 0;
    size_t i = 0;
    while (i < runs.size()) {
        if (runs[i].length >= limitOf(i)) {
            ++i;
            continue;
        }
        ++noise;
        if (i == 0) {
            if (runs.size() > 1)
                absorb(runs[1], runs[0]);
            runs.erase(runs.begin());
            erased(0, 1);
            continue;
        }
        Run& previous = runs[i - 1];
        absorb(previous, runs[i]);
        const size_t count = i + 1 < runs.size() ? 2 : 1;
        if (count == 2)
            absorb(previous, runs[i + 1]);
        const auto at = runs.begin() + static_cast<std::ptrdiff_t>(i);
        runs.erase(at, at + static_cast<std::ptrdiff_t>(count));
        erased(i, count);
    }
    return noise;
}

}  // namespace

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        int minWidthOther, int minWidth255)
{
    return MergeNoiseRuns(
        runs, [&runs, minWidthOther, minWidth255](size_t k) { return runs[k].color == 255 ? minWidth255 : minWidthOther; },
        [](size_t, size_t) {});
}

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        std::vector<int> limits)
{
    if (limits.size() != runs.size())
        return 0;
    return MergeNoiseRuns(
        runs, [&limits](size_t k) { return limits[k]; },
        [&limits](size_t k, size_t count) {
            const auto at = limits.begin() + static_cast<std::ptrdiff_t>(k);
            limits.erase(at, at + static_cast<std::ptrdiff_t>(count));
        });
}

}  // namespace kjq
}  // namespace veltrosan
