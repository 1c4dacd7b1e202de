#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace zxing {

// A binary image of the grid: each set module becomes a moduleSize x
// moduleSize block of 255, everything else 0. Null for a module size below 1.
veltrosan::VTRef<veltrosan::VTMatrix> BitMatrixSampleConvertToVTMatrix(const BitMatrix& grid, int moduleSize);
veltrosan::VTRef<veltrosan::VTMatrix> BitMatrixConvertToVTMatrix(const BitMatrix& grid);

}  // namespace zxing
