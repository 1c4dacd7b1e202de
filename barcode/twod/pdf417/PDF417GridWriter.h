#pragma once

#include <cstddef>

#include "twod/common/BitMatrix.h"
#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

// Writes the low `modules` bits of pattern at (x, y) onwards, highest bit
// first, and advances x.
void putPattern(BitMatrix& grid, int& x, int y, int pattern, int modules);

// The pattern of data codeword k (in row and matrix column slot): its own
// pattern when known, else the one voted for its value, else the value's
// pattern in the row's cluster.
int derivePattern(const CandidateRows& candidates, const CodewordList& codewords, std::size_t k, int row, int slot,
                  int cluster);

}  // namespace pdf417
}  // namespace zxing
