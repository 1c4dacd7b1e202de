#pragma once
#include <cstddef>
#include <cstdint>
#include "falvex/VTImageIO.h"

namespace veltrosan {

// Decodes the image data of a non-interlaced PNG of 8-bit samples, grey
// (1 channel), red-green-blue (3) or with alpha (4), or of 16-bit grey
// samples (`sampleBytes` 2, 1 channel), from `s` just past the first data
// chunk's header, which gave `length`, through the end chunk.
// Rows go top first to top + y * step as a matrix keeps them: grey as it
// is, 16-bit grey as its high bytes, colour as blue-green-red without alpha.
// True only for plain data: checksums that match, data chunks one after
// another with the end chunk after them (past whole ancillary chunks only),
// and a zlib stream with a full window that holds the filtered rows exactly
// and ends with the last chunk. Otherwise false with the stream wherever reading stopped; some rows
// may have been written.
bool ReadPngImageData(VTImageIO& s, uint32_t length, uint32_t width, uint32_t height, int channels,
                      int sampleBytes, unsigned char* top, std::ptrdiff_t step);

}  // namespace veltrosan
