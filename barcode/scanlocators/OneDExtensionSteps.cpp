// Steps the short-side extensions of the linear direct-scan locator share.

#include "scanlocators/OneDExtensionSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"

namespace veltrosan {
namespace kjq {
namespace onedext {

bool RatioViolated(int a, int b)
{
    // Adding 1 avoids division by zero and softens the test for thin runs. Widths 24 and 4 give
    // exactly 5 and pass; 25 and 4 do not.
    const float q = static_cast<float>(a + 1) / static_cast<float>(b + 1);
    return q > 5.0f || q < 0.2f;
}

bool ThirdRatioViolation(const std::vector<int>& a, int countA, const std::vector<int>& b, int countB)
{
    int violations = 0;
    for (int l = 0; l < 2; ++l) {
        const std::vector<int>& r = l == 0 ? a : b;
        // Counts are cut to the list's size and negative ones to 0; a last width without a partner
        // is not tested. Violations add up over both lists.
        const size_t n = std::min(r.size(), static_cast<size_t>(std::max(0, l == 0 ? countA : countB)));
        for (size_t i = 0; i + 1 < n; i += 2)
            if (RatioViolated(r[i], r[i + 1]) && ++violations == 3)
                return true;
    }
    return false;
}

bool RunsMatch(int a, int b)
{
    const int d = std::abs(a - b);
    // Widths 21 and 25 match, since 4 * 5 is below 21, while 20 and 24 do not.
    return !(d > 3 && d * 5 >= std::min(a, b));
}

float ListCloseness(const std::vector<int>& a, int sumA, const std::vector<int>& b, int sumB)
{
    return a.size() <= b.size() ? KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(a, sumA, b, sumB)
                                : KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(b, sumB, a, sumA);
}

VTPoint_<int> BorderEnd(const VTPoint_<int>& start, double dx, double dy, int lastX, int lastY)
{
    // t counts steps of (dx, dy) to the nearest border ahead. From (10, 10) with step (1, 2) and
    // last pixel (99, 49), x allows 89 and y 19.5, so the ray ends at (30, 49).
    double t = 1e9;
    if (dx > 1e-9)
        t = std::min(t, (lastX - start.x) / dx);
    else if (dx < -1e-9)
        t = std::min(t, -start.x / dx);
    if (dy > 1e-9)
        t = std::min(t, (lastY - start.y) / dy);
    else if (dy < -1e-9)
        t = std::min(t, -start.y / dy);
    if (t >= 1e9)
        return start;
    // A start beyond the border can give a negative t; the ray never runs backwards, and the
    // clamps bring the end into the image.
    t = std::max(0.0, t);
    const int x = std::min(lastX, std::max(0, static_cast<int>(std::lround(start.x + t * dx))));
    const int y = std::min(lastY, std::max(0, static_cast<int>(std::lround(start.y + t * dy))));
    return VTPoint_<int>(x, y);
}

VTPoint_<int> BorderEndAtAngle(const VTPoint_<int>& start, int angle, int lastX, int lastY)
{
    // Only the direction of this line matters, as BorderEnd scales it to the border.
    const VT_LineSegmentEnhanced dir(start, angle, 100);
    return BorderEnd(start, dir.endPoint.x - start.x, dir.endPoint.y - start.y, lastX, lastY);
}

int StopBefore(const Segments& s, int limit, bool borderCut)
{
    int stop = static_cast<int>(s.size()) - (borderCut ? 2 : 1);
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].length > limit) {
            stop = std::min(stop, static_cast<int>(i) - 1);
            break;
        }
    // The result must end on a bar. If index 2 is too long, stop is 1, a space after the first
    // bar, and moves back to 0.
    if (stop >= 0 && s[static_cast<size_t>(stop)].color != 255)
        --stop;
    return stop;
}

}  // namespace onedext
}  // namespace kjq
}  // namespace veltrosan
