// Whether a point lies between the ends of the zone a row crosses, as the
// start and stop search tests it beside a guard.
#include "oned/GuardQuietZone.h"

#include <cmath>
#include <cstdlib>

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

bool BetweenZoneEnds(const KJQ_CodeArea& area, const VTPoint_<int>& p, const VTPoint_<int>& from,
                     const VTPoint_<int>& to)
{
    const VTPoint_<int>* v = area.GetVertices();
    const double dx = to.x - from.x, dy = to.y - from.y;
    const auto along = [dx, dy](const VTPoint_<int>& a, const VTPoint_<int>& b) {
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        return length > 0 ? std::abs(ex * dx + ey * dy) / length : 0.0;
    };
    // The ends are the two opposite edges that lie across the row, each
    // taken from its first vertex on the same side.
    const bool endsAreLeftAndRight = along(v[0], v[1]) + along(v[3], v[2]) >= along(v[0], v[3]) + along(v[1], v[2]);
    const VTPoint_<int>& a1 = endsAreLeftAndRight ? v[3] : v[1];
    const VTPoint_<int>& b0 = endsAreLeftAndRight ? v[1] : v[3];
    const auto side = [&p](const VTPoint_<int>& a, const VTPoint_<int>& b) {
        return static_cast<long long>(b.x - a.x) * (p.y - a.y) - static_cast<long long>(b.y - a.y) * (p.x - a.x);
    };
    const long long sa = side(v[0], a1), sb = side(b0, v[2]);
    return (sa > 0 && sb < 0) || (sa < 0 && sb > 0);
}

}  // namespace kjq
}  // namespace veltrosan
