#pragma once

#include <cstddef>
#include <cstdint>

namespace zxing {

// Block statistics along one row of blocks of a grey image, for the hybrid
// binarizer: column sums and ranges down the block's rows, then folded into
// each block's total, darkest and lightest grey.

// Whether the CPU takes the AVX2 paths.
bool binarizerAvx2();

// Column sums and ranges down rows rows from first, 16 columns at a time
// (32 with AVX2) held in registers until the last row; returns the first
// column left for the plain loop, if any. 16-bit sums wrap as the plain
// ones do; int sums take the plain loop throughout.
int gatherStrips(const unsigned char* first, std::ptrdiff_t step, int rows, int w, std::uint16_t* sums,
                 unsigned char* minima, unsigned char* maxima, bool avx2);
int gatherStrips(const unsigned char* first, std::ptrdiff_t step, int rows, int w, int* sums, unsigned char* minima,
                 unsigned char* maxima, bool avx2);

// Folds column statistics into those of the blocks of cols columns starting
// at offsets, which rise by at most a block. With halve (16-bit sums, whole
// blocks of 2 to 8 columns fitting 16 bits) the folds work in place by
// halving.
void foldRow(std::uint16_t* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks,
             int cols, long long* totals, int* lows, int* highs, bool halve, bool avx2);
void foldRow(int* sums, unsigned char* minima, unsigned char* maxima, const int* offsets, int blocks, int cols,
             long long* totals, int* lows, int* highs, bool halve, bool avx2);

}  // namespace zxing
