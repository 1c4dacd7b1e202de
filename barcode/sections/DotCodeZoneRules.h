#pragma once

#include "ostrune/VTPoint.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace kjq {

// Regions this small are marked at twice their size: the mark locator needs
// a few pixels per dot.
constexpr int kMarkEnlargementMaxSide = 255;

inline bool NeedsMarkEnlargement(int width, int height)
{
    return width <= kMarkEnlargementMaxSide || height <= kMarkEnlargementMaxSide;
}

// The corner with the smallest x + y (the first on ties) becomes vertex 0,
// the others follow in their stored order; each coordinate is scaled and
// rounded half away from zero.
VT_API void DotCodeZoneVertices(const VTPoint_<int> corners[4], float scale, VTPoint_<int> out[4]);

// The direction of the longer of the sides leaving vertex 0, in whole
// degrees: the first side's angle when it is the longer, else the second
// side's angle less 90.
VT_API int DotCodeZoneAngle(const VTPoint_<int> vertices[4]);

}  // namespace kjq
}  // namespace veltrosan
