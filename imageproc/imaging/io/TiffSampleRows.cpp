#include "imaging/io/TiffSampleRows.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <tiffio.h>
#include "falvex/VTImage.h"
#include "imaging/io/TiffLibrary.h"

namespace veltrosan {

namespace {

size_t RowBytes(uint32_t width, int bps) { return (static_cast<size_t>(bps) * width + 7) / 8; }

bool ReadStrips(TIFF* t, uint32_t w, uint32_t h, int bps,
                const std::function<void(uint32_t, const unsigned char*)>& consume)
{
    const TiffLibrary& lib = TiffLibrary::Opened();
    uint32_t rps = 0;
    if (!lib.GetField(t, TIFFTAG_ROWSPERSTRIP, &rps) || rps < 1 || rps > h) {
        rps = h;
        lib.SetField(t, TIFFTAG_ROWSPERSTRIP, rps);
    }
    const size_t srcRow = RowBytes(w, bps);
    const tmsize_t stripSize = lib.StripSize(t);
    std::vector<unsigned char> buf(std::max(stripSize > 0 ? static_cast<size_t>(stripSize) : 0, rps * srcRow));
    for (uint32_t r = 0; r < h; r += rps) {
        const uint32_t n = std::min(rps, h - r);
        std::fill(buf.begin(), buf.end(), 0);
        if (lib.ReadEncodedStrip(t, lib.ComputeStrip(t, r, 0), buf.data(), static_cast<tmsize_t>(n * srcRow)) < 0)
            return false;
        for (uint32_t k = 0; k < n; ++k)
            consume(r + k, buf.data() + k * srcRow);
    }
    return true;
}

// Tiles are gathered into a band of whole rows, one tile row of tiles at a time.
bool ReadTiles(TIFF* t, uint32_t w, uint32_t h, int bps,
               const std::function<void(uint32_t, const unsigned char*)>& consume)
{
    const TiffLibrary& lib = TiffLibrary::Opened();
    uint32_t tw = 0, tl = 0;
    lib.GetField(t, TIFFTAG_TILEWIDTH, &tw);
    lib.GetField(t, TIFFTAG_TILELENGTH, &tl);
    const tmsize_t tileSize = lib.TileSize(t), tileRow = lib.TileRowSize(t);
    // Tile widths are multiples of 16, so every tile starts on a byte. Tiles
    // are decoded whole: one with more pixels than a picture may hold would
    // cost a tiny file gigabytes and minutes.
    if (tw == 0 || tl == 0 || tw % 16 != 0 || tileSize <= 0 || tileRow <= 0 || !VTImage_IsSizeAllowed(tw, tl))
        return false;
    tl = std::min(tl, h);
    const size_t srcRow = RowBytes(w, bps);
    std::vector<unsigned char> tile(static_cast<size_t>(tileSize));
    std::vector<unsigned char> band(static_cast<size_t>(tl) * srcRow);
    for (uint32_t y0 = 0; y0 < h; y0 += tl) {
        const uint32_t n = std::min(tl, h - y0);
        std::fill(band.begin(), band.end(), 0);
        for (uint32_t x0 = 0; x0 < w; x0 += tw) {
            std::fill(tile.begin(), tile.end(), 0);
            if (lib.ReadTile(t, tile.data(), x0, y0, 0, 0) < 0)
                return false;
            const size_t at = static_cast<size_t>(x0) * bps / 8;
            const size_t bytes = std::min(static_cast<size_t>(tileRow), srcRow - at);
            for (uint32_t k = 0; k < n; ++k)
                std::memcpy(band.data() + k * srcRow + at, tile.data() + k * static_cast<size_t>(tileRow), bytes);
        }
        for (uint32_t k = 0; k < n; ++k)
            consume(y0 + k, band.data() + k * srcRow);
    }
    return true;
}

}  // namespace

bool ReadTiffSampleRows(TIFF* t, uint32_t width, uint32_t height, int bitsPerSample,
                        const std::function<void(uint32_t, const unsigned char*)>& consume)
{
    return TiffLibrary::Opened().IsTiled(t) ? ReadTiles(t, width, height, bitsPerSample, consume)
                          : ReadStrips(t, width, height, bitsPerSample, consume);
}

// A picture's 16- and 32-bit pixels are colours, never one grey sample.
bool IsStoredTiffDepth(int bps) { return bps == 1 || bps == 4 || bps == 8; }

void ExpandTiffSamples(unsigned char* dst, const unsigned char* src, uint32_t pixels, int bps, bool indices,
                       bool minIsWhite)
{
    const uint64_t top = (uint64_t(1) << bps) - 1;
    // libtiff swaps samples of 16, 24 and 32 bits into the host's byte order.
    const int wholeBytes = bps > 8 && bps % 8 == 0 ? bps / 8 : 0;
    const uint16_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    for (uint32_t i = 0; i < pixels; ++i) {
        uint64_t v = 0;
        if (wholeBytes) {
            const unsigned char* sample = src + static_cast<size_t>(i) * wholeBytes;
            for (int b = 0; b < wholeBytes; ++b)
                v = v << 8 | sample[littleEndian ? wholeBytes - 1 - b : b];
        } else {
            // Other samples are packed from the most significant bit; one spans at most five bytes.
            const uint64_t bit = static_cast<uint64_t>(i) * bps;
            const int offset = static_cast<int>(bit & 7);
            const int span = (offset + bps + 7) / 8;
            uint64_t acc = 0;
            for (int b = 0; b < span; ++b)
                acc = acc << 8 | src[(bit >> 3) + b];
            v = acc >> (span * 8 - offset - bps) & top;
        }
        if (indices) {
            dst[i] = static_cast<unsigned char>(v);
        } else {
            const unsigned char g = static_cast<unsigned char>((v * 255 + top / 2) / top);
            dst[i] = minIsWhite ? static_cast<unsigned char>(255 - g) : g;
        }
    }
}

}  // namespace veltrosan
