#include "falvex/KJQ_ProbeLineInfoStatistics.h"

namespace veltrosan {
namespace kjq {

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        int minWidthOther, int minWidth255)
{
    using Run = VT_BinaryImageProbeLine::SegmentInfo;
    auto isNoise = [&](const Run& run) { return run.length < (run.color == 255 ? minWidth255 : minWidthOther); };
    auto absorb = [](Run& into, const Run& from) {
        into.length += from.length;
        into.normalizedLength += from.normalizedLength;
    };
    int noise = 0;
    size_t i = 0;
    while (i < runs.size()) {
        if (!isNoise(runs[i])) {
            ++i;
            continue;
        }
        ++noise;
        if (i == 0) {
            if (runs.size() > 1)
                absorb(runs[1], runs[0]);
            runs.erase(runs.begin());
            continue;
        }
        Run& previous = runs[i - 1];
        absorb(previous, runs[i]);
        if (i + 1 < runs.size()) {
            absorb(previous, runs[i + 1]);
            const auto at = runs.begin() + static_cast<std::ptrdiff_t>(i);
            runs.erase(at, at + 2);
        } else {
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return noise;
}

}  // namespace kjq
}  // namespace veltrosan
