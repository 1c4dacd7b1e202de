#include "sampling/MXTwoPointFit.h"

#include <cmath>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

bool TwoPointFit(const VTPoint_<int>& a, const VTPoint_<int>& b, double line[4])
{
    const int kExact = 4096;
    if (std::abs(a.x) >= kExact || std::abs(a.y) >= kExact || std::abs(b.x) >= kExact || std::abs(b.y) >= kExact)
        return false;
    // Two points' central second moments are a quarter of the products of
    // their differences, exact in doubles. The line's angle is half that
    // of (2 * xy, xx - yy); a zero product is +0, as a difference of equal
    // sums gives it, so that a leftward pair keeps the angle +0.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const float angle = static_cast<float>(std::atan2(0.5 * dx * dy + 0.0, 0.25 * (dx * dx - dy * dy))) / 2;
    line[0] = std::cos(angle);
    line[1] = std::sin(angle);
    line[2] = static_cast<float>(0.5 * (static_cast<double>(a.x) + b.x));
    line[3] = static_cast<float>(0.5 * (static_cast<double>(a.y) + b.y));
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
