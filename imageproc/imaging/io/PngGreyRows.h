#pragma once
#include <cstddef>
#include <cstdint>

namespace veltrosan {

// Rows undone together by UnfilterGreyRows at most.
constexpr int kGreyBlockRows = 47;

// Bytes past a filtered block's last row, and past `prior`'s width, that
// UnfilterGreyRows may read: they must be there and set.
constexpr size_t kGreyRowsRoom = 64;

// Undoes `count` (1 to kGreyBlockRows) filtered rows of grey PNG samples of
// `sampleBytes` bytes (1, or 2 big-endian) at once, with any of the five
// filters mixed, keeping 8-bit samples: for 16-bit samples their high
// bytes, which PNG filters undo apart from the low ones. `filtered` points
// at the first row's filter byte, each row following its filter byte and the
// next row's filter byte following it. `prior` is the row above as kept,
// zeros above the first row; row k goes to out + k * step, `width` bytes.
// False, with nothing written, when a row's filter is past Paeth. Needs AVX2.
bool UnfilterGreyRows(int sampleBytes, const unsigned char* prior, const unsigned char* filtered, uint32_t width,
                      int count, unsigned char* out, std::ptrdiff_t step);

}  // namespace veltrosan
