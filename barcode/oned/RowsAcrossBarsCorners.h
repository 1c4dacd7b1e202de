#pragma once

#include <utility>
#include <vector>

#include "falvex/VTMatrix.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The corners of the bars two rows square to them show (each row's ends on
// the outer bars, first the top row): both rows pushed apart along the bars
// while the binary image still shows the same runs along them, probed
// margin pixels beyond their ends. The top row's ends come first. False
// without two rows of some length.
VT_API bool RowsAcrossBarsCorners(const VTMatrix& binary,
                                  const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>>& rows, int margin,
                                  VTPoint_<int> corners[4]);

}  // namespace kjq
}  // namespace veltrosan
