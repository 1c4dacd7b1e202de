#include "imaging/io/de_Bmp.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace veltrosan {

namespace {

#pragma pack(push, 1)
// Packed to match the file byte for byte: with normal alignment two bytes would be inserted after
// type, and the later fields would be read from the wrong places.
struct BmpFileHeader {
    uint16_t type;
    uint32_t size;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t offBits;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14, "file header is 14 bytes");

// Reads with an item size of 1, so the result counts bytes and a short read shows up as false.
bool ReadAll(VTImageIO* s, void* buffer, size_t bytes) { return s->ReadStream(buffer, 1, bytes) == static_cast<long>(bytes); }

// Reads the rows so the picture is stored bottom-up whatever the file order.
bool ReadPixels(VTImageIO* s, VTImage* image, bool topDown)
{
    const int h = VTImage_GetHeight(image);
    const size_t pitch = static_cast<size_t>(VTImage_GetPitch(image));
    // A bottom-up file has the picture's own row order, so one read fills it; this relies on the
    // picture's pitch being the padded row size of the file.
    if (!topDown)
        return ReadAll(s, VTImage_GetBits(image), pitch * h);
    // The first row of a top-down file is the top one, which belongs in line h - 1.
    for (int row = h - 1; row >= 0; --row)
        if (!ReadAll(s, VTImage_GetLineBits(image, row), pitch))
            return false;
    return true;
}

// What the headers say, read up to the palette or the pixels.
struct BmpLayout {
    VTBitmapInfoHeader ih;
    uint32_t infoSize = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    // Absolute stream position of the pixels, counted from where the bitmap began, so a bitmap
    // need not start at position 0.
    long bitsAt = 0;
    bool topDown = false;
};

// File and info headers, and the masks of 16- to 32-bit files; false for a
// file this reader refuses.
bool ReadLayout(VTImageIO* s, BmpLayout& l)
{
    const long start = s->ftellStream();
    BmpFileHeader fh;
    // 0x4D42 is the letters BM read as a little-endian number.
    if (!ReadAll(s, &fh, sizeof(fh)) || (fh.type != 0x4D42 && fh.type != 0x4141))
        return false;
    if (!ReadAll(s, &l.infoSize, 4))
        return false;
    // The size was only peeked at; it is also the first field of the info header, which is read
    // whole below.
    s->SeekStream(-4, SEEK_CUR);
    const uint32_t infoSize = l.infoSize;
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return false;
    l.bitsAt = start + static_cast<long>(fh.offBits);
    VTBitmapInfoHeader& ih = l.ih;
    // A height of INT_MIN has no top-down row count.
    if (!ReadAll(s, &ih, sizeof(ih)) || ih.bitCount > 32 || ih.width <= 0 || ih.height == 0 || ih.height == INT_MIN ||
        !VTImage_IsSizeAllowed(ih.width, std::abs(static_cast<long long>(ih.height))))
        return false;
    l.topDown = ih.height < 0;
    const int bpp = ih.bitCount;
    if ((bpp == 16 || bpp == 24 || bpp == 32) && (ih.compression == 3 || ih.compression == 6 || infoSize >= 52)) {
        // The masks come right behind the basic header, whether as a separate table or as part of
        // a longer header. Compression 3 reads three masks (12 bytes) even with a 124-byte header,
        // while compression 6, or a header of 56 bytes or more with another compression, reads a
        // fourth one too (16 bytes).
        const size_t n = (ih.compression == 6 || (ih.compression != 3 && infoSize >= 56)) ? 16 : 12;
        if (!ReadAll(s, l.masks, n))
            return false;
        l.haveMasks = true;
    }
    return true;
}

}  // namespace

int VT_BMPNode::LoadRows(bool colour, bool, VTRowTarget target, void* context)
{
    VTImageIO* s = m_stream.get();
    if (!s || !target)
        return -1;
    const long start = s->ftellStream();
    BmpLayout l;
    if (!ReadLayout(s, l))
        return -1;
    // Widened so that the size test below cannot overflow: 20000 x 20000 gives 1,600,004,096 and
    // is read here, 24000 x 24000 gives 2,304,004,096 and is left to Load.
    const long long w = l.ih.width, h = std::abs(static_cast<long long>(l.ih.height));
    // Sizes near the picture's own limits take the picture path, so both
    // paths refuse exactly the same files.
    if (!colour || l.ih.bitCount != 24 || 4 * w * h + 4096 > 0x7FFFFFFF)
        return s->SeekStream(start, SEEK_SET) < 0 ? -1 : 0;
    std::ptrdiff_t step = 0;
    // Asked for once the file is accepted. From here on a failure is -1 and no longer 0, and the
    // caller's rows may be partly filled.
    unsigned char* top = target(context, static_cast<int>(w), static_cast<int>(h), 3, &step);
    if (!top || s->SeekStream(l.bitsAt, SEEK_SET) < 0)
        return -1;
    // Each stored row is padded to 4 bytes; a file cut inside the padding
    // of its last row is as truncated as one cut inside the pixels.
    const size_t line = static_cast<size_t>(w) * 3, pad = (4 - line % 4) % 4;
    // Takes the padding bytes, for which the caller's rows may have no room: 10 pixels make 30
    // bytes and 2 of padding, 4 pixels make 12 and none.
    unsigned char padding[4];
    for (long long i = 0; i < h; ++i) {
        unsigned char* row = top + (l.topDown ? i : h - 1 - i) * step;
        if (!ReadAll(s, row, line) || (pad && !ReadAll(s, padding, pad)))
            return -1;
    }
    return 1;
}

VTImage* VT_BMPNode::Load()
{
    VTImageIO* s = m_stream.get();
    if (!s)
        return nullptr;
    BmpLayout l;
    if (!ReadLayout(s, l))
        return nullptr;
    const VTBitmapInfoHeader& ih = l.ih;
    const uint32_t infoSize = l.infoSize;
    const long bitsAt = l.bitsAt;
    const bool topDown = l.topDown;
    const int bpp = ih.bitCount;
    VTImage* image = nullptr;

    if (bpp == 16 || bpp == 24 || bpp == 32) {
        uint32_t* masks = l.masks;
        const bool haveMasks = l.haveMasks;
        // Without masks, or with compression 0 whatever a longer header holds, 16-bit pixels are
        // taken as five bits each of red, green and blue.
        if (bpp == 16 && (!haveMasks || ih.compression == 0)) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
        image = VTImage_CreateImage(ih.width, ih.height, bpp, 1, masks[0], masks[1], masks[2]);
        if (!image)
            return nullptr;
        VTImage_SetDotsPerMeterX(image, ih.xPelsPerMeter);
        VTImage_SetDotsPerMeterY(image, ih.yPelsPerMeter);
        // A truncated file is a failed read, never a picture with blank rows.
        if (s->SeekStream(bitsAt, SEEK_SET) < 0 || !ReadPixels(s, image, topDown)) {
            VTImage_Free(image);
            return nullptr;
        }
        if (VTImage_GetColorType(image) == VTCT_RGBALPHA)
            VTImage_SetTransparent(image, true);
        return image;
    }
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        const uint32_t full = 1u << bpp;
        // A count of 0 means a full table, and a larger count is cut to it: at 8 bits, 0 and 300
        // both give 256 entries, while 16 stays 16.
        const uint32_t entries = (ih.clrUsed == 0 || ih.clrUsed > full) ? full : ih.clrUsed;
        image = VTImage_CreateImage(ih.width, ih.height, bpp, 1, 0, 0, 0);
        if (!image)
            return nullptr;
        VTImage_SetDotsPerMeterX(image, ih.xPelsPerMeter);
        VTImage_SetDotsPerMeterY(image, ih.yPelsPerMeter);
        // The palette follows the whole info header, of which 40 bytes have been read; a 124-byte
        // header leaves 84 to pass over.
        if (infoSize > 40)
            s->Skip(static_cast<long>(infoSize) - 40);
        // The palette has to be read before the seek to the pixels, since its place is known only
        // from the current position.
        if (!ReadAll(s, VTImage_GetPalette(image), 4u * entries) || ih.compression != 0 ||
            s->SeekStream(bitsAt, SEEK_SET) < 0 || !ReadPixels(s, image, topDown)) {
            VTImage_Free(image);
            return nullptr;
        }
        return image;
    }
    return nullptr;
}

int VT_BMPNode::Save(const VTImage* image)
{
    VTImageIO* s = m_stream.get();
    if (!image || !s || !s->GetHandle() || s->GetKind() != VTImageIO::kFile || !VTImage_GetInfoHeader(image))
        return 0;
    const int bpp = VTImage_GetBpp(image);
    const uint32_t colours = VTImage_GetInfoHeader(image)->clrUsed;
    const uint32_t pitch = static_cast<uint32_t>(VTImage_GetPitch(image));
    const uint32_t height = static_cast<uint32_t>(VTImage_GetHeight(image));
    BmpFileHeader fh{};
    fh.type = 0x4D42;
    // 14 + 40 header bytes, 4 for each palette entry and 12 for the three masks of a 16-bit
    // picture: 256 colours put the pixels at 1078.
    fh.offBits = 54 + 4 * colours + (bpp == 16 ? 12 : 0);
    fh.size = fh.offBits + height * pitch;
    // A copy, so the compression can be set for the file without touching the caller's picture; 3
    // announces the masks written below.
    VTBitmapInfoHeader ih = *VTImage_GetInfoHeader(image);
    ih.compression = bpp == 16 ? 3 : 0;
    if (s->WriteStream(&fh, sizeof(fh), 1) != 1 || s->WriteStream(&ih, sizeof(ih), 1) != 1)
        return 0;
    if (bpp == 16) {
        const uint32_t masks[3] = {VTImage_GetRedMask(image), VTImage_GetGreenMask(image), VTImage_GetBlueMask(image)};
        if (s->WriteStream(masks, 4, 3) != 3)
            return 0;
    }
    if (bpp <= 8 && colours && s->WriteStream(VTImage_GetPalette(image), 4, colours) != static_cast<long>(colours))
        return 0;
    // Written as a single item, so a complete write returns 1 whatever the size.
    return s->WriteStream(VTImage_GetBits(image), static_cast<size_t>(pitch) * height, 1) == 1 ? 1 : 0;
}

}  // namespace veltrosan
