#pragma once

#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The module grid of a straightened code: the image position of each grid
// point, row by row.
class VT_API GridPointPositionInfo : public VTObjectBase {
public:
    int rows = 0;
    int columns = 0;
    std::vector<VTPoint_<float>> points;
    // Straightened-image pixels between grid points, and the factor the
    // stored positions carry over the source image.
    int step = 1;
    int divisor = 1;
};

}  // namespace kjq
}  // namespace veltrosan
