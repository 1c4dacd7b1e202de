#pragma once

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

}  // namespace kjq
}  // namespace veltrosan
