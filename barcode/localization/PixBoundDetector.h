#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// Judges what lies along one border of a code: a clock pattern (runs of one
// period), a solid bar, or the share of one pixel value on a line. The bound
// search of the scan locators completes this class; these scores keep no
// state and may run on any thread.
class VT_API PixBoundDetector {
public:
    // 0..100: how evenly runs[first..last] repeat one length (the whole list
    // when first or last is negative); period, when given, receives it.
    // tolerance 0 allows 0.3 * period + 0.5 per run; scaleShort scales a
    // border of fewer than ten runs down by (count / 10)^2.
    static int CalDashBorderFeatureScore(const std::vector<int>* runs, int first, int last, float tolerance,
                                         int minCount, float* period, bool scaleShort);
    // 0..100: how much of the border the runs at even (evenRuns) or odd
    // positions cover; 0 unless they dominate it.
    static int CalSolidBorderFeatureScore(const std::vector<int>* runs, bool evenRuns);
    // 0..1: the largest share of pixels equal to value on the line or, with
    // band, on the three parallel lines distance apart around it; a position
    // with a vertex outside the image does not count.
    static float CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                         unsigned char value, bool band, int distance);
};

}  // namespace kjq
}  // namespace veltrosan
