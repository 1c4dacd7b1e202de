#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Targets that straighten the corner of a mark-matrix area: the edge to
// first becomes horizontal and the edge to second perpendicular to it on
// its own side. out receives the moved first end, the corner and the moved
// second end; lengths are kept.
VT_API void RectifyCornerEdges(const VTPoint_<int>& corner, const VTPoint_<int>& first, const VTPoint_<int>& second,
                               VTPoint_<float>* out);

// The perspective transform that makes the quadrilateral vertices an
// upright rectangle from the corner that cornerPair names (two neighbouring
// vertex indexes; any other pair means vertex 0), with a margin of 5 pixels
// and no negative coordinate. image and margin are not read.
VT_API void GetWarpMatOfCode(VTMatrix* image, const VTPoint_<int>* vertices, std::vector<int>& cornerPair, int margin,
                             VTMatrix& warp);

}  // namespace kjq
}  // namespace veltrosan
