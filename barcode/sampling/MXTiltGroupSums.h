#pragma once

#include <cstddef>

#include "ostrune/Avx2Target.h"
#include "sampling/MXTiltStepSum.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// Of a group of eight pixel rows, the sums of the falling and rising
// steps: zero at the cuts before i, from x0 on at the cuts [i, inTo), and
// up to x1 at the cuts from inTo to pieces, as the group's StepRuns give
// them, four rows side by side in a register. Row r's falling steps lie at
// bytes + r * rowBytes and its rising ones eight rows of bytes after them,
// each readable seven bytes past the start of every span. Eight rows share
// the walk over the cuts and each cut's mask. Cuts lie a few columns apart,
// so the steps are read a block of eight columns at a time, once for all
// the cuts that end in it.
__attribute__((target("avx2"))) void groupSumsAvx2(const unsigned char* bytes, std::size_t rowBytes, const int* cuts,
                                                  std::size_t i, std::size_t inTo, std::size_t pieces, int x0, int x1,
                                                  StepSum* column, std::size_t stride);

// The spans of a group of eight rows, as diffLines makes them one row at a
// time: rows [0, rows) from left[r] + 1 to right[r] within [0, width) (the
// whole width where left is null), the rest empty at 0; [x0, x1) the
// columns of those not empty (x0 = width and x1 = 0 when all are). Only the
// rows before rows are read.
__attribute__((target("avx2"))) void groupSpansAvx2(const int* left, const int* right, int rows, int width,
                                                   int* from, int* to, int& x0, int& x1);
#endif

}  // namespace kjq
}  // namespace veltrosan
