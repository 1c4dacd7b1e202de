#include "imaging/io/de_Gif.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include "imaging/io/GifLibrary.h"

namespace veltrosan {

namespace {

// Interlaced rows arrive in four passes: these rows first, then every step-th.
const int kPassStarts[4] = {0, 4, 2, 1};
const int kPassSteps[4] = {8, 8, 4, 2};

int ReadFromStream(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* s = static_cast<VTImageIO*>(gif->UserData);
    if (!s || !s->GetHandle())
        return -1;
    long n = s->ReadStream(buffer, 1, static_cast<size_t>(length));
    return n < 0 ? -1 : static_cast<int>(n);
}

// Reads past an extension and its data blocks; false when the file breaks.
bool SkipExtension(const GifLibrary& f, GifFileType* gif)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (f.GetExtension(gif, &code, &block) == GIF_ERROR)
        return false;
    while (block)
        if (f.GetExtensionNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// The frame whose descriptor was just read, as a picture; null when it is
// refused or its rows break off. Rows go straight into the picture, so
// nothing larger than it is allocated.
VTImage* ReadFrame(const GifLibrary& f, GifFileType* gif)
{
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int w = desc.Width, h = desc.Height;
    if (!map || w <= 0 || h <= 0)
        return nullptr;
    std::unique_ptr<VTImage, void (*)(VTImage*)> image(VTImage_CreateImage(w, h, 8, 1, 0, 0, 0), VTImage_Free);
    if (!image)
        return nullptr;
    const int used = static_cast<int>(VTImage_GetInfoHeader(image.get())->clrUsed);
    for (int i = 0; i < used; ++i) {
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            image->palette[i] = VTRGBQuad{c.Blue, c.Green, c.Red, 0};
        } else if (map->ColorCount == 0) {
            const uint8_t g = static_cast<uint8_t>(i * 255 / (used - 1));
            image->palette[i] = VTRGBQuad{g, g, g, 0};
        }
    }
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = desc.Interlace ? kPassStarts[pass] : 0; y < h; y += desc.Interlace ? kPassSteps[pass] : 1)
            if (f.GetLine(gif, VTImage_GetLineBits(image.get(), h - 1 - y), w) == GIF_ERROR)
                return nullptr;
    return image.release();
}

}  // namespace

void VT_GIFNode::InterlaceData(unsigned char* destination, const unsigned char* source, int rowBytes, int rows)
{
    if (!destination || !source)
        return;
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kPassStarts[pass]; y < rows; y += kPassSteps[pass]) {
            std::memcpy(destination + static_cast<size_t>(y) * rowBytes, source, rowBytes);
            source += rowBytes;
        }
}

VTImage* VT_GIFNode::Load()
{
    VTImageIO* s = m_stream.get();
    if (!s || !s->GetHandle())
        return nullptr;
    const GifLibrary* f = GifLibrary::Get();
    if (!f)
        return nullptr;
    int error = 0;
    GifFileType* gif = f->Open(s, ReadFromStream, &error);
    if (!gif)
        return nullptr;
    // Only the first frame is read: slurping the file would hold every
    // frame of an animation at once, each as large as the pixel limit allows.
    VTImage* image = nullptr;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (f->GetRecordType(gif, &type) != GIF_ERROR && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(*f, gif))
                break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (f->GetImageDesc(gif) != GIF_ERROR)
                image = ReadFrame(*f, gif);
            break;
        }
    }
    f->CloseFile(gif, &error);
    return image;
}

}  // namespace veltrosan
