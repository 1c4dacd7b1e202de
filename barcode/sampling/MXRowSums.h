#pragma once

#include <cstddef>

namespace veltrosan {
namespace kjq {

// The pixel sums of rows rows, step bytes apart, of n pixels each, n at
// least thirty-two, into sums, and the sums of |a[x] - b[x]| from each row
// to the one below into steps (rows - 1 of them), rows at least two, each
// row loaded once. Built for AVX2, where the compiler can: call it only
// where Avx2Usable().
void rowSumsAndStepsOf32(const unsigned char* a, std::size_t step, int n, int rows, long long* sums,
                         long long* steps);

}  // namespace kjq
}  // namespace veltrosan
