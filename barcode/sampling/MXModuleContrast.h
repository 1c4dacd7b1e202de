#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

#include "sampling/MXModuleGrid.h"

namespace veltrosan {
namespace kjq {

// calBits' contrast tables of the grey grid (a module a cell) and the rows'
// dark bits (rowBits[r] bit c for module c of row r): all and dark with a
// frame of zeros round the grid, each module as 4096 plus its grey value
// (dark only where the module is dark), the dark modules' masks (-1 or 0),
// and the sums of three neighbouring cells of each row of all and dark.
// Built for AVX2, where the compiler can: call it only where Avx2Usable().
void contrastTablesAvx2(const cv::Mat& grid, const std::uint32_t* rowBits, int (*all)[kMXGridCols + 2],
                        int (*dark)[kMXGridCols + 2], int (*darkMask)[kMXGridCols + 2],
                        int (*rowAll)[kMXGridCols + 2], int (*rowDark)[kMXGridCols + 2]);

// The contrast scores of one grid row's modules summed, from the tables
// contrastTablesAvx2 makes: rowAll and rowDark at the first of the three
// rows of sums round the row, cells at the row's first module inside the
// frame, dark at the row's masks. Built for AVX2, as above.
int contrastRowAvx2(const int* rowAll, const int* rowDark, const int* cells, const int* dark);

}  // namespace kjq
}  // namespace veltrosan
