#include "imaging/io/de_Gif.h"

#include <cstdio>
#include <cstring>
#include <gif_lib.h>

namespace veltrosan {

namespace {

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* s = static_cast<VTImageIO*>(gif->UserData);
    if (!s || !s->GetHandle())
        return -1;
    long n = s->ReadStream(buffer, 1, static_cast<size_t>(length));
    return n < 0 ? -1 : static_cast<int>(n);
}

bool ReadByte(VTImageIO* s, unsigned char& b) { return s->ReadStream(&b, 1, 1) == 1; }

// Skips a chain of data sub-blocks; false at the end of the stream.
bool SkipSubBlocks(VTImageIO* s)
{
    unsigned char n = 0;
    while (ReadByte(s, n) && n > 0)
        if (s->Skip(n) < 0)
            return false;
    return n == 0;
}

// giflib allocates every frame of the file while slurping it, so each
// frame's declared size is checked first. Damage is left to giflib.
bool FramesWithinLimit(VTImageIO* s)
{
    unsigned char head[13];
    if (s->ReadStream(head, 1, sizeof(head)) != static_cast<long>(sizeof(head)))
        return true;
    if (head[10] & 0x80)
        s->Skip(3l << ((head[10] & 7) + 1));
    unsigned char kind = 0;
    while (ReadByte(s, kind)) {
        if (kind == 0x2C) {
            unsigned char d[9];
            if (s->ReadStream(d, 1, sizeof(d)) != static_cast<long>(sizeof(d)))
                return true;
            const int w = d[4] | d[5] << 8, h = d[6] | d[7] << 8;
            if (w > 0 && h > 0 && !VTImage_IsSizeAllowed(w, h))
                return false;
            if (d[8] & 0x80)
                s->Skip(3l << ((d[8] & 7) + 1));
            if (s->Skip(1) < 0 || !SkipSubBlocks(s))
                return true;
        } else if (kind == 0x21) {
            if (s->Skip(1) < 0 || !SkipSubBlocks(s))
                return true;
        } else {
            return true;
        }
    }
    return true;
}

}  // namespace

void VT_GIFNode::InterlaceData(unsigned char* destination, const unsigned char* source, int rowBytes, int rows)
{
    if (!destination || !source)
        return;
    static const int starts[4] = {0, 4, 2, 1};
    static const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < rows; y += steps[pass]) {
            std::memcpy(destination + static_cast<size_t>(y) * rowBytes, source, rowBytes);
            source += rowBytes;
        }
}

VTImage* VT_GIFNode::Load()
{
    VTImageIO* s = m_stream.get();
    if (!s || !s->GetHandle())
        return nullptr;
    const long start = s->ftellStream();
    const bool allowed = FramesWithinLimit(s);
    if (!allowed || s->SeekStream(start, SEEK_SET) < 0)
        return nullptr;
    int error = 0;
    GifFileType* gif = DGifOpen(s, ReadFromStream, &error);
    if (!gif)
        return nullptr;
    VTImage* image = nullptr;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        // DGifSlurp already de-interlaces the raster.
        const SavedImage& first = gif->SavedImages[0];
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        const int w = first.ImageDesc.Width, h = first.ImageDesc.Height;
        if (map && w > 0 && h > 0 && first.RasterBits)
            image = VTImage_CreateImage(w, h, 8, 1, 0, 0, 0);
        if (image) {
            const int used = static_cast<int>(VTImage_GetInfoHeader(image)->clrUsed);
            for (int i = 0; i < used; ++i) {
                if (i < map->ColorCount) {
                    const GifColorType& c = map->Colors[i];
                    image->palette[i] = VTRGBQuad{c.Blue, c.Green, c.Red, 0};
                } else if (map->ColorCount == 0) {
                    const uint8_t g = static_cast<uint8_t>(i * 255 / (used - 1));
                    image->palette[i] = VTRGBQuad{g, g, g, 0};
                }
            }
            for (int y = 0; y < h; ++y)
                std::memcpy(VTImage_GetLineBits(image, h - 1 - y), first.RasterBits + static_cast<size_t>(y) * w, w);
        }
    }
    DGifCloseFile(gif, &error);
    return image;
}

}  // namespace veltrosan
