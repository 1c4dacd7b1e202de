/*
 * Drops too-short runs in one left-to-right pass, in place, adding their lengths to neighbours so
 * the row's total holds unless its last remaining run is dropped.
 */
#include "oned/ProbeLineNoiseFilterStandIn.h"

namespace veltrosan {
namespace kjq {

int KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                                        int minWidthOther, int minWidth255)
{
    int merged = 0;
    size_t i = 0;
    while (i < runs.size()) {
        const auto& run = runs[i];
        if (run.length >= (run.color == 255 ? minWidth255 : minWidthOther)) {
            ++i;
            continue;
        }
        ++merged;
        if (i == 0) {
            if (runs.size() > 1) {
                runs[1].length += run.length;
                runs[1].normalizedLength += run.normalizedLength;
            }
            // Index 0 now holds the lengthened next run, tested again; a lone short run leaves the
            // list empty.
            runs.erase(runs.begin());
            continue;
        }
        auto& previous = runs[i - 1];
        previous.length += run.length;
        previous.normalizedLength += run.normalizedLength;
        // Where colours alternate, both neighbours share one, so three runs become one: 6, 1, 5 at
        // minimum 2 give 12. The following run is absorbed without its own width test.
        if (i + 1 < runs.size()) {
            previous.length += runs[i + 1].length;
            previous.normalizedLength += runs[i + 1].normalizedLength;
            runs.erase(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(i) + 2);
        } else {
            runs.erase(runs.begin() + static_cast<long>(i));
        }
    }
    return merged;
}

}  // namespace kjq
}  // namespace veltrosan
