#pragma once

#include <algorithm>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Small geometry shared by the zone preparation steps.
namespace zonegeometry {

// Linear kinds: one-dimensional, DataBar, both, postal.
inline bool IsLinearType(int type)
{
    return type == LBF_ONED || type == LBF_GS1_DATABAR || type == (LBF_ONED | LBF_GS1_DATABAR) ||
           type == LBF_POSTALCODE;
}

inline double Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

// The horizontal extent of the zone's bounding rectangle.
inline int BoundingWidth(const KJQ_CodeArea& area)
{
    const VTPoint_<int>* v = area.GetVertices();
    int lo = v[0].x, hi = v[0].x;
    for (int k = 1; k < 4; ++k) {
        lo = std::min(lo, v[k].x);
        hi = std::max(hi, v[k].x);
    }
    return hi - lo;
}

}  // namespace zonegeometry
}  // namespace kjq
}  // namespace veltrosan
