/*
 * Puts the corners of a DotCode zone into a fixed starting order at a given scale and derives the
 * zone's angle from corners ordered that way.
 */
#include "sections/DotCodeZoneRules.h"

#include "ostrune/MathUtils.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

void DotCodeZoneVertices(const VTPoint_<int> corners[4], float scale, VTPoint_<int> out[4])
{
    int first = 0;
    for (int i = 1; i < 4; ++i)
        if (corners[i].x + corners[i].y < corners[first].x + corners[first].y)
            first = i;
    // out must not be corners itself: with first = 2, out[0] would overwrite corners[0] before
    // out[2] reads it.
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& c = corners[(first + i) % 4];
        out[i] = VTPoint_<int>(MathUtils::round(static_cast<float>(c.x) * scale),
                               MathUtils::round(static_cast<float>(c.y) * scale));
    }
}

int DotCodeZoneAngle(const VTPoint_<int> vertices[4])
{
    const VT_LineSegmentEnhanced a(vertices[0], vertices[1]);
    const VT_LineSegmentEnhanced b(vertices[0], vertices[3]);
    // Whole degrees already: no rounding step, which would pull negative
    // angles one degree toward zero.
    if (a.GetRealLength() > b.GetRealLength())
        return a.CalcAngle() % 360;
    // Sides of equal length end up here too; a second side at 90 degrees gives 0.
    return b.CalcAngle() % 360 - 90;
}

}  // namespace kjq
}  // namespace veltrosan
