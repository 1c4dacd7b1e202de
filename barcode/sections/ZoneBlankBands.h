#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// A PDF417 or MicroPDF417 zone (sides 1 and 3 along its bars) that holds a
// band blank over its whole height and wider than any element of a code
// row spans two symbols: it is cut back to the part holding keep, each cut
// side on the ink next to the band. False when the zone holds no such band.
VT_API bool CutAtBlankBands(KJQ_CodeArea& zone, const VTMatrix* binary, const VTPoint_<int>& keep);

}  // namespace kjq
}  // namespace veltrosan
