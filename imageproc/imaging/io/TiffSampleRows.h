#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

struct tiff;

namespace veltrosan {

// Hands the packed rows of a one-sample TIFF page to a consumer in file
// order, whether the page is stored in strips or in tiles. Each row is
// (bitsPerSample x width + 7) / 8 bytes; rows a strip or tile does not cover
// arrive zeroed. False when libtiff reports a read error.
bool ReadTiffSampleRows(tiff* t, uint32_t width, uint32_t height, int bitsPerSample,
                        const std::function<void(uint32_t row, const unsigned char* bytes)>& consume);

// Whether a one-sample depth is stored as it is (1, 4 or 8 bits per pixel)
// or has to be widened to 8 bits.
bool IsStoredTiffDepth(int bitsPerSample);

// Widens samples of any depth from 1 to 32 bits, packed from the most
// significant bit, or in the host's byte order at 16, 24 and 32 bits as
// libtiff delivers them: with `indices` the values stay (palette indices,
// depths up to 8); otherwise they are scaled to 0..255, inverted when
// `minIsWhite`.
void ExpandTiffSamples(unsigned char* dst, const unsigned char* src, uint32_t pixels, int bitsPerSample, bool indices,
                       bool minIsWhite);

}  // namespace veltrosan
