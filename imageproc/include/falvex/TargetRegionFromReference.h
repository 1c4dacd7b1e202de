#pragma once

#include <string>

#include "falvex/TargetRoiObject.h"
#include "falvex/VTLX_LocationOffsetStruct.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

// The parallelogram spanned at vertex 0 by the quadrilateral's two mid-lines
// (edge 3 to edge 1 and edge 0 to edge 2), in integers.
VT_API void CalcQuadParallelogramVertices(const VT_Quad& quad, VTPoint_<int> out[4]);

// The target region a definition derives from a reference region through its
// location offset, named after the definition. Empty when the offset points
// map counter-clockwise or off the source image.
VT_API VTRef<TargetRoiObject> CreateTargetRegionFromReferenceRegion(VTRegionObject* region,
                                                                    const std::string& definitionName,
                                                                    const VTLX_LocationOffsetStruct& offset);

}  // namespace veltrosan
