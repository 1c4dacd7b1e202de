#pragma once

// Stand-in for the scan locators' noise-run filter until that class lands;
// the signature is the one the row decoder calls.

#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"

namespace veltrosan {
namespace kjq {

class KJQ_ProbeLineInfoStatistics {
public:
    // Merges every run of colour 255 shorter than minWidth255 and every other
    // run shorter than minWidthOther into its neighbours; returns how many.
    static int GetFilterNoiseSegment2(std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int minWidthOther,
                                      int minWidth255);
};

}  // namespace kjq
}  // namespace veltrosan
