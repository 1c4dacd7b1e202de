#include "imaging/io/de_Gif.h"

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
