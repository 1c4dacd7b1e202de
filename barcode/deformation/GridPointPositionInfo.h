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
};

}  // namespace kjq
}  // namespace veltrosan
