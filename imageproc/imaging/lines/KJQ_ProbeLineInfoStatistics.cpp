#include "falvex/KJQ_ProbeLineInfoStatistics.h"

#include <utility>

namespace veltrosan {
namespace kjq {

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        int minWidthOther, int minWidth255)
{
    std::vector<int> limits(runs.size());
    for (size_t k = 0; k < runs.size(); ++k)
        limits[k] = runs[k].color == 255 ? minWidth255 : minWidthOther;
    return GetFilterNoiseSegment2(runs, std::move(limits));
}

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        std::vector<int> limits)
{
    using Run = VT_BinaryImageProbeLine::SegmentInfo;
    if (limits.size() != runs.size())
        return 0;
    auto isNoise = [&](size_t k) { return runs[k].length < limits[k]; };
    auto absorb = [](Run& into, const Run& from) {
        into.length += from.length;
        into.normalizedLength += from.normalizedLength;
    };
    int noise = 0;
    size_t i = 0;
    while (i < runs.size()) {
        if (!isNoise(i)) {
            ++i;
            continue;
        }
        ++noise;
        if (i == 0) {
            if (runs.size() > 1)
                absorb(runs[1], runs[0]);
            runs.erase(runs.begin());
            limits.erase(limits.begin());
            continue;
        }
        Run& previous = runs[i - 1];
        absorb(previous, runs[i]);
        if (i + 1 < runs.size()) {
            absorb(previous, runs[i + 1]);
            const auto at = runs.begin() + static_cast<std::ptrdiff_t>(i);
            runs.erase(at, at + 2);
            const auto limit = limits.begin() + static_cast<std::ptrdiff_t>(i);
            limits.erase(limit, limit + 2);
        } else {
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
            limits.erase(limits.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return noise;
}

}  // namespace kjq
}  // namespace veltrosan
