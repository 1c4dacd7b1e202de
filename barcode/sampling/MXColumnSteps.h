#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrosan {
namespace kjq {

// Adds the steps between neighbouring pixels of count rows (each from
// rows[i], n + 1 pixels) to the 16-bit sums of their n columns in out,
// thirty-two columns at a time while thirty-two are left: the column it
// reaches. Built for AVX2, where the compiler can: call it only where
// Avx2Usable().
std::size_t addRowStepsOf32(const unsigned char* const* rows, std::size_t count, std::size_t n, std::uint16_t* out);

}  // namespace kjq
}  // namespace veltrosan
