#pragma once

#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {
namespace kjq {

// The two border feature scores of the pixel bound detector, with its
// signatures. Until that detector is in this library the adjusters call this
// copy; at the merge the bodies give way to PixBoundDetector's own.
class VT_API BorderFeatureScores {
public:
    // 0..100: how evenly runs first..last (inclusive; negative: all) repeat
    // one length; period receives that length.
    static int CalDashBorderFeatureScore(const std::vector<int>* runs, int first, int last, float tolerance,
                                         int minCount, float* period, bool scaleShort);
    // 0..100: how much of the border the runs at even (evenRuns) or odd
    // positions cover.
    static int CalSolidBorderFeatureScore(const std::vector<int>* runs, bool evenRuns);
};

}  // namespace kjq
}  // namespace veltrosan
