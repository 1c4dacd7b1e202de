// Bounds, relative positions and projections of working line segments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

namespace {

using MathUtils::round;

// A rounded coordinate must fit an int.
bool Representable(float v)
{
    return std::fabs(v) < 2.0e9f;
}

}  // namespace

// Slides each outside end along the line to the border, so in a 100 by 100 image (-10, 0)-(50, 60)
// becomes (0, 10)-(50, 60). If that fails or leaves too little of the segment, both ends are
// clamped separately, which can change the direction.
void VT_LineSegmentEnhanced::MakeLineInBounds(int width, int height)
{
    if (!IsOutOfBounds(width, height))
        return;
    // Both ends are worked out from this unchanged copy, so moving one does not tilt the line used
    // for the other.
    const VT_LineSegmentEnhanced before(*this);
    const float beforeLength = before.GetRealLength();
    bool moved = true;
    auto pullIn = [&](VTPoint_<int>& p) {
        if (p.x < 0 || p.x >= width) {
            const int x = p.x < 0 ? 0 : width - 1;
            bool ok = false;
            const float y = before.CalcY(x, ok);
            if (!ok || !Representable(y)) {
                moved = false;
                return;
            }
            p = VTPoint_<int>(x, round(y));
        }
        // Tests the point as the x step left it. The x found here may lie outside again, which the
        // check on pulled catches.
        if (p.y < 0 || p.y >= height) {
            const int y = p.y < 0 ? 0 : height - 1;
            bool ok = false;
            const float x = before.CalcX(y, ok);
            if (!ok || !Representable(x)) {
                moved = false;
                return;
            }
            p = VTPoint_<int>(round(x), y);
        }
    };
    VTPoint_<int> start = startPoint;
    VTPoint_<int> end = endPoint;
    pullIn(start);
    pullIn(end);
    VT_LineSegmentEnhanced pulled(start, end);
    // Sliding (-90, 0)-(10, 50) gives (0, 45)-(10, 50), about 11 long against 112 before and under
    // the 0.33 share, so clamping gives (0, 0)-(10, 50) instead.
    if (!moved || pulled.IsOutOfBounds(width, height) || pulled.GetRealLength() < 0.33f * beforeLength) {
        auto clamp = [width, height](const VTPoint_<int>& p) {
            return VTPoint_<int>(std::min(std::max(p.x, 0), width - 1), std::min(std::max(p.y, 0), height - 1));
        };
        start = clamp(before.startPoint);
        end = clamp(before.endPoint);
    }
    SetVertices(start, end);
}

// A t of 0 gives the start and 1 the end; values outside that range extrapolate beyond the
// segment.
void VT_LineSegmentEnhanced::CalcPointFromRelativeCoord(float t, VTPoint_<int>& out) const
{
    out = VTPoint_<int>(startPoint.x + round((endPoint.x - startPoint.x) * t),
                        startPoint.y + round((endPoint.y - startPoint.y) * t));
}

// Measures along the longer axis only, without projecting: on (0, 0)-(10, 20) the point (3, 5)
// gives 5 / 20 = 0.25. The longer axis also keeps the divisor from being 0, except for a
// zero-length segment, which gives 0.
float VT_LineSegmentEnhanced::CalcRelativeCoordFromPoint(const VTPoint_<int>& p) const
{
    const int dx = endPoint.x - startPoint.x;
    const int dy = endPoint.y - startPoint.y;
    if (std::abs(dy) >= std::abs(dx))
        return dy == 0 ? 0.0f : static_cast<float>(p.y - startPoint.y) / dy;
    return static_cast<float>(p.x - startPoint.x) / dx;
}

void VT_LineSegmentEnhanced::CalcProjectionPtOfLine(const VTPoint_<int>& p, VTPoint_<int>& out) const
{
    // 64-bit: the squares of a 50000-pixel segment do not fit an int.
    const int64_t dx = int64_t{endPoint.x} - startPoint.x;
    const int64_t dy = int64_t{endPoint.y} - startPoint.y;
    const int64_t squared = dx * dx + dy * dy;
    if (squared == 0) {
        out = startPoint;
        return;
    }
    // The t is not limited to 0..1: on (0, 0)-(10, 0) the point (4, 7) projects to (4, 0) and (15,
    // 7) to (15, 0), past the end.
    const float t = static_cast<float>((p.x - startPoint.x) * dx + (p.y - startPoint.y) * dy) / static_cast<float>(squared);
    out = VTPoint_<int>(startPoint.x + round(dx * t), startPoint.y + round(dy * t));
}

// The sign tells which way other turns from this segment: directions (10, 0) and (0, 5) give 50,
// swapped they give -50, and parallel ones give 0.
int VT_LineSegmentEnhanced::CalcVectorCrossProductOfTwoLines(const VT_LineSegment& other) const
{
    const int64_t dx = int64_t{endPoint.x} - startPoint.x;
    const int64_t dy = int64_t{endPoint.y} - startPoint.y;
    const int64_t otherDx = int64_t{other.endPoint.x} - other.startPoint.x;
    const int64_t otherDy = int64_t{other.endPoint.y} - other.startPoint.y;
    // Long segments give products beyond int: keep the sign and saturate.
    return static_cast<int>(std::clamp<int64_t>(dx * otherDy - otherDx * dy, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Checks the range of the longer axis alone, ends included, so (5, 99) is covered by (0, 0)-(10,
// 3).
bool VT_LineSegmentEnhanced::CoversOnMajorAxis(double px, double py) const
{
    if (GetLineDirectionStatus())
        return std::min(startPoint.y, endPoint.y) <= py && py <= std::max(startPoint.y, endPoint.y);
    return std::min(startPoint.x, endPoint.x) <= px && px <= std::max(startPoint.x, endPoint.x);
}

}  // namespace veltrosan
