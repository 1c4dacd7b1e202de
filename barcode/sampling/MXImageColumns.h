#pragma once

#include <cstddef>

namespace veltrosan {
namespace kjq {

// An 8-bit image of width x height pixels, at least 16 x 32, laid out by
// columns: column c's pixels from the top at columns + c * columnStep,
// columnStep at least height; the bytes past each column's last are left as
// they are. Built for AVX2, where the compiler can: call it only where
// Avx2Usable().
void ImageColumnsAvx2(const unsigned char* base, std::ptrdiff_t step, int width, int height, unsigned char* columns,
                      std::ptrdiff_t columnStep);

}  // namespace kjq
}  // namespace veltrosan
