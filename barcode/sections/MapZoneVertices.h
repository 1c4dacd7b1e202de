#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Moves the zone's four vertices through the 2x3 (affine) or 3x3
// (perspective) matrix m; the zone's inner points stay.
VT_API void MapZoneVertices(KJQ_CodeArea& zone, const VTMatrix* m);

}  // namespace kjq
}  // namespace veltrosan
