#pragma once

#include <cstddef>

namespace veltrosan {
namespace kjq {

// The falling and rising steps of a group of rows, as bytes at their
// columns: row r steps from the image row up + r * imageStep to the next,
// over its span [from[r], to[r]), and its falling steps lie at bytes +
// r * rowBytes, its rising ones rows bytes after them; the columns [x0, x1)
// of every row outside its span are zero (a span of none is made empty at
// x0). The gaps are cleared before any row's steps are written: a short
// gap as one store of sixteen zeros, which may run on into the row's steps
// or past x1 (a row has room for it there).
void groupSteps(const unsigned char* up, std::ptrdiff_t imageStep, int* from, int* to, int rows, int x0, int x1,
                unsigned char* bytes, std::size_t rowBytes, bool avx2);

}  // namespace kjq
}  // namespace veltrosan
