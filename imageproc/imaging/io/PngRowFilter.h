#pragma once
#include <cstddef>

namespace veltrosan {

// Undoes a PNG row filter (0 none, 1 sub, 2 up, 3 average, 4 Paeth; any
// other is refused with false): `bytes` bytes of `filtered` into `row`,
// pixels of `pixelBytes` bytes (1 to 4) each, whole pixels. `prior` is the
// row above as undone, zeros above the first row; none of the three
// overlap. Up to 8 bytes after the end of `filtered` and of `prior` may be
// read, and two after the end of `row` written: they must be there.
bool UnfilterPngRow(int filter, int pixelBytes, const unsigned char* prior, const unsigned char* filtered,
                    unsigned char* row, size_t bytes);

// Undoes rows as UnfilterPngRow does, several at once where they go
// faster so (two or four Paeth rows): `filtered` points at the first row's
// filter byte, each filtered row following its filter byte and the next
// row's filter byte following it; row k goes into rows[k], the one above
// the first being `prior`, with the same room needed after each. Undoes at
// most `most` rows (at least 1); gives the rows undone, or 0 when the first
// row's filter is refused.
int UnfilterPngRows(int pixelBytes, const unsigned char* prior, const unsigned char* filtered,
                    unsigned char* const rows[4], int most, size_t bytes);

}  // namespace veltrosan
