#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Whether the pixels around p that share p's value form a thin structure (a
// line or a speck) rather than a solid patch: a breadth-first walk of depth
// three within a 7 x 7 window that fails when a pixel has too many
// like-valued neighbours.
VT_API bool IsConnectedComponentFromPointThin(const VTMatrix& image, const VTPoint_<int>& p);

}  // namespace kjq
}  // namespace veltrosan
