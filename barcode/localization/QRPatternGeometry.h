#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {
namespace qrgeometry {

inline int Mod(int angle, int period)
{
    const int m = angle % period;
    return m < 0 ? m + period : m;
}

// Directions within n degrees of each other.
inline bool DirectionsWithin(int a, int b, int n)
{
    const int d = std::abs(Mod(a, 360) - Mod(b, 360));
    return d < n || d > 360 - n;
}

// Lines parallel within n degrees.
inline bool ParallelWithin(int a, int b, int n)
{
    const int d = std::abs(Mod(a, 180) - Mod(b, 180));
    return d < n || d > 180 - n;
}

inline VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

inline float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

inline float QuadArea(const VTPoint_<int>* q)
{
    double s = 0;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& a = q[i];
        const VTPoint_<int>& b = q[(i + 1) % 4];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(std::fabs(s) / 2);
}

// Width of quadrilateral q across the direction (dx, dy): the spread of its
// corners along the normal.
inline float WidthAcross(const VTPoint_<int>* q, float dx, float dy)
{
    float lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i) {
        const float t = static_cast<float>(q[i].y) * dx - static_cast<float>(q[i].x) * dy;
        lo = i == 0 ? t : std::min(lo, t);
        hi = i == 0 ? t : std::max(hi, t);
    }
    return (hi - lo) / std::sqrt(dx * dx + dy * dy);
}

}  // namespace qrgeometry
}  // namespace kjq
}  // namespace veltrosan
