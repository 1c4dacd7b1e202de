#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

// Moves the four vertices through the 2x3 (affine) or 3x3 (perspective)
// matrix m; a zone's inner points stay.
VT_API void MapQuadVertices(VT_Quad& quad, const VTMatrix* m);

}  // namespace kjq
}  // namespace veltrosan
