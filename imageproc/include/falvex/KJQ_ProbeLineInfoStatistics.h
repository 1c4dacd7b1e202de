#pragma once

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

// Run statistics over binary probe lines for the row decoders.
class VT_API KJQ_ProbeLineInfoStatistics {
public:
    // Merges runs narrower than a module could be (below minWidth255 for
    // colour 255, below minWidthOther for the other colour) into their
    // neighbours, in place: a leading one into the next run, any other one
    // with its follower into the run before it. Only widths and normalised
    // widths change; returns the number of noise runs.
    static int GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int minWidthOther,
                                      int minWidth255);
    // The same with a limit of its own for each run (limits[k] for runs[k],
    // as many as there are runs): a merged run keeps the limit of the run it
    // grew from.
    static int GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs,
                                      const std::vector<int>& limits);
};

}  // namespace kjq
}  // namespace veltrosan
