#pragma once
#include <cstddef>

namespace veltrosan {

// Undoes a PNG row filter (0 none, 1 sub, 2 up, 3 average, 4 Paeth; any
// other is refused with false): `bytes` bytes of `filtered` into `row`,
// pixels of `pixelBytes` bytes (1 to 4) each, whole pixels. `prior` is the
// row above as undone, zeros above the first row; none of the three
// overlap. Up to 8 bytes after the end of `filtered` and of `prior` may be
// read, and one after the end of `row` written: they must be there.
bool UnfilterPngRow(int filter, int pixelBytes, const unsigned char* prior, const unsigned char* filtered,
                    unsigned char* row, size_t bytes);

// Undoes the row in `filtered` into `row` as UnfilterPngRow does, and the
// one below it, `nextFiltered`, into `next` too where the two go faster
// together (two Paeth rows), with the same room needed after each. Gives
// the rows undone: 2, 1, or 0 when a filter is refused.
int UnfilterPngRows(int filter, int nextFilter, int pixelBytes, const unsigned char* prior,
                    const unsigned char* filtered, const unsigned char* nextFiltered, unsigned char* row,
                    unsigned char* next, size_t bytes);

}  // namespace veltrosan
