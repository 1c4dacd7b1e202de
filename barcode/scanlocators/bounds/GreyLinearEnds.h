#pragma once

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Moves the bar ends of a linear zone (sides 1 and 3) out to the last bar
// edge seen on the grey image before a quiet zone. Binarisation under glare
// or at low contrast loses the outer guard bars, and a side found on such a
// binary image stops inside the code; on the grey rows those bars still
// show as edges well above the paper's noise, followed by a quiet zone.
// A side moves only when most sampled rows agree on such an edge and on
// the quiet zone beyond it; it never moves inward.
class GreyLinearEnds {
public:
    // Sides whose rows did not agree stay; true when a side moved. grey is
    // an 8-bit single-channel image in the zone's coordinates.
    static bool Extend(const VTMatrix& grey, KJQ_CodeArea& zone);
};

}  // namespace kjq
}  // namespace veltrosan
