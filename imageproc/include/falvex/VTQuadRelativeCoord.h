#pragma once

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

// The point at relative coordinates (u, v) of a quadrilateral: u runs from
// vertex 0 to vertex 1 (and 3 to 2), v from vertex 0 to vertex 3 (and 1 to
// 2). Coordinates are rounded half away from zero.
VT_API void CalcQuadPointFromRelativeCoord(const VT_Quad& quad, float u, float v, VTPoint_<int>& point);

}  // namespace veltrosan
