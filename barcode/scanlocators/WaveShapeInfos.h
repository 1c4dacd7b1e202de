#pragma once

#include <algorithm>
#include <vector>

namespace veltrosan {
namespace kjq {

// One wave of a grey profile: a dip with a rise on both sides. The rises
// are the samples minus the dip's value, 1..w samples away; the detector
// fills only the position and the largest rises.
struct WaveShapeInfos {
    int position = 0;
    std::vector<double> leftRises;
    std::vector<double> rightRises;
    double meanLeftRise = 0.0;
    double meanRightRise = 0.0;
    double maxLeftRise = 0.0;
    double maxRightRise = 0.0;

    double Height() const { return std::max(maxLeftRise, maxRightRise); }
};

}  // namespace kjq
}  // namespace veltrosan
