#include "falvex/VTImage.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace veltrosan {

namespace {

constexpr size_t kAlignment = 16;

size_t AlignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

int PitchOf(int bpp, int width) { return static_cast<int>(((static_cast<long long>(bpp) * width + 31) / 32) * 4); }

std::atomic<long long> g_maxPixels{kVTImageDefaultMaxPixels};

}  // namespace

void VTImage_SetMaxPixelCount(long long pixels) { g_maxPixels = pixels > 0 ? pixels : kVTImageDefaultMaxPixels; }

long long VTImage_GetMaxPixelCount() { return g_maxPixels; }

bool VTImage_IsSizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= g_maxPixels / height;
}

void* VT_MallocAlignment(size_t size, size_t alignment)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    unsigned char* base = static_cast<unsigned char*>(std::malloc(size + 2 * alignment));
    if (!base)
        return nullptr;
    uintptr_t b = reinterpret_cast<uintptr_t>(base);
    unsigned char* p = base + 2 * alignment - (b % alignment);
    std::memcpy(p - sizeof(void*), &base, sizeof(void*));
    return p;
}

void VT_FreeAlignment(void* p)
{
    if (!p)
        return;
    void* base = nullptr;
    std::memcpy(&base, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    std::free(base);
}

VTImage::~VTImage()
{
    delete[] header.icc.data;
    VT_FreeAlignment(block);
}

VTImage* VTImage_CreateImage(int width, int height, int bitsPerPixel, int imageType, uint32_t redMask,
                             uint32_t greenMask, uint32_t blueMask)
{
    // INT_MIN has no absolute value; no file can mean it.
    if (width == INT_MIN || height == INT_MIN)
        return nullptr;
    width = std::abs(width);
    height = std::abs(height);
    if (width == 0 || height == 0 || imageType < 1 || imageType > 12 || !VTImage_IsSizeAllowed(width, height))
        return nullptr;
    int bpp = bitsPerPixel;
    bool useMasks = false;
    switch (imageType) {
    case 1:
        if (bpp == 16)
            useMasks = true;
        else if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
            bpp = 8;
        break;
    case 2: case 3: bpp = 16; break;
    case 4: case 5: case 6: bpp = 32; break;
    case 7: case 10: bpp = 64; break;
    case 8: case 12: bpp = 128; break;
    case 9: bpp = 48; break;
    default: bpp = 96; break;
    }
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    const size_t rawHeader = sizeof(VTBitmapInfoHeader) + (useMasks ? 12 : 0) + 4u * colours;
    const size_t headerPart = AlignUp(rawHeader, kAlignment);
    const double pitchD = std::floor((static_cast<double>(bpp) * width + 31) / 32) * 4;
    const double totalD = pitchD * height + static_cast<double>(headerPart);
    if (totalD > 2147483647.0)
        return nullptr;  // larger than any buffer size the DIB exchange can describe
    const int pitch = PitchOf(bpp, width);
    const size_t total = headerPart + static_cast<size_t>(pitch) * height;
    if (static_cast<double>(total) != totalD)
        return nullptr;

    VTImage* image = new VTImage();
    image->block = static_cast<unsigned char*>(VT_MallocAlignment(total, kAlignment));
    if (!image->block) {
        delete image;
        return nullptr;
    }
    std::memset(image->block, 0, total);
    image->header.imageType = static_cast<uint32_t>(imageType);
    std::memset(image->header.transparencyTable, 255, sizeof(image->header.transparencyTable));
    // The header ends where the aligned rows begin: header, masks, palette
    // and rows lie end to end as a packed DIB that can be handed on as it is.
    unsigned char* head = image->block + (headerPart - rawHeader);
    image->info = reinterpret_cast<VTBitmapInfoHeader*>(head);
    VTBitmapInfoHeader& h = *image->info;
    h.size = 40;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = static_cast<uint16_t>(bpp);
    h.compression = useMasks ? 3 : 0;
    h.xPelsPerMeter = 2835;
    h.yPelsPerMeter = 2835;
    h.clrUsed = static_cast<uint32_t>(colours);
    h.clrImportant = static_cast<uint32_t>(colours);
    unsigned char* p = head + sizeof(VTBitmapInfoHeader);
    if (useMasks) {
        image->masks = reinterpret_cast<uint32_t*>(p);
        image->masks[0] = redMask;
        image->masks[1] = greenMask;
        image->masks[2] = blueMask;
        p += 12;
    }
    if (colours) {
        image->palette = reinterpret_cast<VTRGBQuad*>(p);
        if (bpp == 8)
            for (int i = 0; i < 256; ++i)
                image->palette[i] = VTRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    image->bits = image->block + headerPart;
    return image;
}

void VTImage_Free(VTImage* image) { delete image; }

VTBitmapInfoHeader* VTImage_GetInfoHeader(const VTImage* image) { return image ? image->info : nullptr; }
int VTImage_GetWidth(const VTImage* image) { return image && image->info ? image->info->width : 0; }
int VTImage_GetHeight(const VTImage* image) { return image && image->info ? image->info->height : 0; }
int VTImage_GetBpp(const VTImage* image) { return image && image->info ? image->info->bitCount : 0; }
int VTImage_GetPitch(const VTImage* image)
{
    return image && image->info ? PitchOf(image->info->bitCount, image->info->width) : 0;
}
int VTImage_GetLine(const VTImage* image)
{
    return image && image->info ? (image->info->width * image->info->bitCount + 7) / 8 : 0;
}
VTRGBQuad* VTImage_GetPalette(const VTImage* image) { return image ? image->palette : nullptr; }
bool VT_HasMasks(const VTImage* image) { return image && image->info && image->info->compression == 3; }
uint32_t* VT_GetRGBMasks(const VTImage* image) { return VT_HasMasks(image) ? image->masks : nullptr; }

namespace {
uint32_t MaskAt(const VTImage* image, int i, uint32_t fullColour)
{
    if (!image || image->header.imageType != 1)
        return 0;
    if (VT_HasMasks(image))
        return image->masks[i];
    int bpp = VTImage_GetBpp(image);
    return (bpp == 24 || bpp == 32) ? fullColour : 0;
}
}  // namespace

uint32_t VTImage_GetRedMask(const VTImage* image) { return MaskAt(image, 0, 0xFF0000); }
uint32_t VTImage_GetGreenMask(const VTImage* image) { return MaskAt(image, 1, 0x00FF00); }
uint32_t VTImage_GetBlueMask(const VTImage* image) { return MaskAt(image, 2, 0x0000FF); }
unsigned char* VTImage_GetBits(const VTImage* image) { return image ? image->bits : nullptr; }
unsigned char* VTImage_GetLineBits(const VTImage* image, int row)
{
    return image && image->bits ? image->bits + static_cast<size_t>(row) * VTImage_GetPitch(image) : nullptr;
}
int VTImage_GetImageType(const VTImage* image) { return image ? static_cast<int>(image->header.imageType) : 0; }
int VTImage_GetDotsPerMeterX(const VTImage* image) { return image && image->info ? image->info->xPelsPerMeter : 0; }
int VTImage_GetDotsPerMeterY(const VTImage* image) { return image && image->info ? image->info->yPelsPerMeter : 0; }
void VTImage_SetDotsPerMeterX(VTImage* image, int value) { if (image && image->info) image->info->xPelsPerMeter = value; }
void VTImage_SetDotsPerMeterY(VTImage* image, int value) { if (image && image->info) image->info->yPelsPerMeter = value; }
int VTImage_GetOrientation(const VTImage* image) { return image ? image->header.orientation : -1; }
void VTImage_SetOrientation(VTImage* image, int orientation) { if (image) image->header.orientation = orientation; }

void VTImage_SetTransparent(VTImage* image, bool flag)
{
    if (!image)
        return;
    int bpp = VTImage_GetBpp(image);
    image->header.transparent = (bpp < 9 || bpp == 32) && flag ? 1 : 0;
}
int VTImage_GetTransparencyCount(const VTImage* image) { return image ? image->header.transparencyCount : 0; }
uint8_t* VTImage_GetTranparencyTable(VTImage* image) { return image ? image->header.transparencyTable : nullptr; }

void VTImage_SetTransparencyTable(VTImage* image, const uint8_t* table, int count)
{
    if (!image || VTImage_GetBpp(image) > 8)
        return;
    image->header.transparent = count > 0 ? 1 : 0;
    count = count < 0 ? 0 : (count > 256 ? 256 : count);
    image->header.transparencyCount = count;
    if (table)
        std::memcpy(image->header.transparencyTable, table, count);
    else
        std::memset(image->header.transparencyTable, 255, count);
}

bool VTImage_IsTransparent(const VTImage* image)
{
    if (!image)
        return false;
    if (VTImage_GetBpp(image) == 32)
        return VTImage_GetColorType(image) == VTCT_RGBALPHA;
    return image->header.transparent != 0;
}

void VTImage_SetBkgColor(VTImage* image, const VTRGBQuad* colour)
{
    if (!image)
        return;
    if (!colour) {
        std::memset(image->header.background, 0, 4);
        return;
    }
    image->header.background[0] = colour->blue;
    image->header.background[1] = colour->green;
    image->header.background[2] = colour->red;
    image->header.background[3] = 1;
}
bool VTImage_HasBkgColor(const VTImage* image) { return image && image->header.background[3]; }
int VTImage_GetBkgColor(const VTImage* image, VTRGBQuad* out)
{
    if (!VTImage_HasBkgColor(image) || !out)
        return 0;
    out->blue = image->header.background[0];
    out->green = image->header.background[1];
    out->red = image->header.background[2];
    out->reserved = 0;
    return 1;
}

VTICCProfile* VTImage_GetICCProfile(VTImage* image) { return image ? &image->header.icc : nullptr; }
void VTImage_DestroyICCProfile(VTImage* image)
{
    if (!image)
        return;
    delete[] image->header.icc.data;
    image->header.icc.data = nullptr;
    image->header.icc.size = 0;
}
void VTImage_CreateICCProfile(VTImage* image, const void* data, uint32_t size)
{
    if (!image)
        return;
    VTImage_DestroyICCProfile(image);
    if (size == 0 || !data)
        return;
    image->header.icc.data = new uint8_t[size];
    std::memcpy(image->header.icc.data, data, size);
    image->header.icc.size = size;
}

int VTImage_GetColorType(const VTImage* image)
{
    if (!image || !image->info)
        return VTCT_MINISBLACK;
    switch (image->header.imageType) {
    case 9: case 11: return VTCT_RGB;
    case 10: case 12: return VTCT_RGBALPHA;
    case 1: break;
    default: return VTCT_MINISBLACK;
    }
    const int bpp = VTImage_GetBpp(image);
    const VTRGBQuad* pal = image->palette;
    if (bpp == 1) {
        auto isBlack = [](const VTRGBQuad& q) { return q.red == 0 && q.green == 0 && q.blue == 0; };
        auto isWhite = [](const VTRGBQuad& q) { return q.red == 255 && q.green == 255 && q.blue == 255; };
        if (isBlack(pal[0]) && isWhite(pal[1]))
            return VTCT_MINISBLACK;
        if (isWhite(pal[0]) && isBlack(pal[1]))
            return VTCT_MINISWHITE;
        return VTCT_PALETTE;
    }
    if (bpp == 4 || bpp == 8) {
        const int n = static_cast<int>(image->info->clrUsed);
        bool ascending = true;
        for (int i = 0; i < n; ++i) {
            const VTRGBQuad& q = pal[i];
            if (q.red != q.green || q.red != q.blue)
                return VTCT_PALETTE;
            if (q.red == i)
                continue;
            if (q.red == n - 1 - i) {
                ascending = false;
                continue;
            }
            return VTCT_PALETTE;
        }
        return ascending ? VTCT_MINISBLACK : VTCT_MINISWHITE;
    }
    if (bpp == 16 || bpp == 24)
        return VTCT_RGB;
    if (bpp == 32) {
        const int w = VTImage_GetWidth(image), h = VTImage_GetHeight(image);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = VTImage_GetLineBits(image, y);
            for (int x = 0; x < w; ++x)
                if (row[4 * x + 3] != 255)
                    return VTCT_RGBALPHA;
        }
        return VTCT_RGB;
    }
    return VTCT_MINISBLACK;
}

unsigned char* VTImage_GetDIB(const VTImage* image, int* size)
{
    if (!image)
        return nullptr;
    VTImage* converted = VTImage_ConvertForDIB(image);
    const VTImage* src = converted ? converted : image;
    unsigned char* dib = nullptr;
    if (src->header.imageType == 1 && src->info) {
        const int bpp = VTImage_GetBpp(src);
        const size_t maskBytes = bpp == 16 ? 12 : 0;
        const size_t paletteBytes = bpp <= 8 ? 4u << bpp : 0;
        const size_t bitsBytes = static_cast<size_t>(VTImage_GetPitch(src)) * VTImage_GetHeight(src);
        const size_t total = 40 + maskBytes + paletteBytes + bitsBytes;
        dib = new unsigned char[total];
        std::memcpy(dib, src->info, 40);
        if (maskBytes)
            std::memcpy(dib + 40, src->masks, 12);
        if (paletteBytes)
            std::memcpy(dib + 40 + maskBytes, src->palette, paletteBytes);
        std::memcpy(dib + 40 + maskBytes + paletteBytes, src->bits, bitsBytes);
        if (size)
            *size = static_cast<int>(total);
    }
    VTImage_Free(converted);
    return dib;
}

void DeleteDIB(unsigned char* dib) { delete[] dib; }

const unsigned char* VTImage_GetPackedDIB(const VTImage* image, int* size)
{
    if (!image || image->header.imageType != 1 || !image->info || !image->bits)
        return nullptr;
    const unsigned char* head = reinterpret_cast<const unsigned char*>(image->info);
    const size_t bitsBytes = static_cast<size_t>(VTImage_GetPitch(image)) * VTImage_GetHeight(image);
    if (size)
        *size = static_cast<int>(static_cast<size_t>(image->bits - head) + bitsBytes);
    return head;
}

VTImage* VTImage_ConvertForDIB(const VTImage* image)
{
    if (!image)
        return nullptr;
    if (image->header.imageType == 9 || image->header.imageType == 10)
        return VTImage_ConvertTo32(image);
    if (image->header.imageType == 2)
        return VTImage_ConvertTo8(image);
    return nullptr;
}

VTImage* VTImage_ConvertTo32(const VTImage* image)
{
    if (!image || (image->header.imageType != 9 && image->header.imageType != 10))
        return nullptr;
    const int w = VTImage_GetWidth(image), h = VTImage_GetHeight(image);
    VTImage* out = VTImage_CreateImage(w, h, 32, 1, 0xFF0000, 0x00FF00, 0x0000FF);
    if (!out)
        return nullptr;
    const int samples = image->header.imageType == 9 ? 3 : 4;
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = VTImage_GetLineBits(image, y);
        unsigned char* d = VTImage_GetLineBits(out, y);
        for (int x = 0; x < w; ++x, s += 2 * samples, d += 4) {
            d[0] = s[5];  // high byte of blue
            d[1] = s[3];
            d[2] = s[1];
            d[3] = samples == 4 ? s[7] : 255;
        }
    }
    out->header.orientation = image->header.orientation;
    return out;
}

VTImage* VTImage_ConvertTo8(const VTImage* image)
{
    if (!image || image->header.imageType != 2)
        return nullptr;
    const int w = VTImage_GetWidth(image), h = VTImage_GetHeight(image);
    VTImage* out = VTImage_CreateImage(w, h, 8, 1, 0, 0, 0);
    if (!out)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const unsigned char* s = VTImage_GetLineBits(image, y);
        unsigned char* d = VTImage_GetLineBits(out, y);
        for (int x = 0; x < w; ++x)
            d[x] = s[2 * x + 1];
    }
    out->header.orientation = image->header.orientation;
    return out;
}

void VTImage_ConverLine32To24(unsigned char* dst, const unsigned char* src, int pixels)
{
    for (int i = 0; i < pixels; ++i, dst += 3, src += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

void VTImage_ConvertLine8To24(unsigned char* dst, const unsigned char* indices, int pixels, const VTRGBQuad* palette)
{
    for (int i = 0; i < pixels; ++i, dst += 3) {
        const VTRGBQuad& q = palette[indices[i]];
        dst[0] = q.blue;
        dst[1] = q.green;
        dst[2] = q.red;
    }
}

VTImage* CVMatConvertToVTImage(const cv::Mat& matrix, int pixelFormat)
{
    if (matrix.empty() || matrix.depth() != CV_8U || matrix.dims != 2)
        return nullptr;
    const int ch = matrix.channels();
    if (ch != 1 && ch != 3 && ch != 4)
        return nullptr;
    const int rows = matrix.rows, cols = matrix.cols;
    if (pixelFormat > 1) {
        VTImage* image = VTImage_CreateImage(cols, rows, ch * 8, 1, 0, 0, 0);
        if (!image)
            return nullptr;
        const size_t n = std::min(static_cast<size_t>(matrix.step[0]), static_cast<size_t>(VTImage_GetPitch(image)));
        for (int r = 0; r < rows; ++r)
            std::memcpy(VTImage_GetLineBits(image, rows - 1 - r), matrix.ptr(r), std::min(n, matrix.elemSize() * cols));
        return image;
    }
    if (ch != 1)
        return nullptr;  // two-level output needs a one-byte-per-pixel source
    VTImage* image = VTImage_CreateImage(cols, rows, 1, 1, 0, 0, 0);
    if (!image)
        return nullptr;
    image->palette[0] = VTRGBQuad{0, 0, 0, 255};
    image->palette[1] = VTRGBQuad{255, 255, 255, 255};
    for (int r = 0; r < rows; ++r) {
        const unsigned char* s = matrix.ptr(r);
        unsigned char* d = VTImage_GetLineBits(image, rows - 1 - r);
        for (int c = 0; c < cols; ++c)
            if (s[c] == 255)
                d[c >> 3] |= static_cast<unsigned char>(0x80 >> (c & 7));
    }
    return image;
}

void VTImage_FlipTB(VTImage* destination, const VTImage* source)
{
    if (!destination || !source || !destination->block || !source->block)
        return;
    const int pitch = VTImage_GetPitch(source), h = VTImage_GetHeight(source);
    std::vector<unsigned char> tmp(static_cast<size_t>(pitch) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(tmp.data() + static_cast<size_t>(y) * pitch, VTImage_GetLineBits(source, h - 1 - y), pitch);
    std::memcpy(destination->bits, tmp.data(), tmp.size());
}

void VTImage_FlipLR(VTImage* destination, const VTImage* source)
{
    if (!destination || !source || !destination->block || !source->block)
        return;
    const int w = VTImage_GetWidth(source), h = VTImage_GetHeight(source);
    const int bpp = VTImage_GetBpp(source), line = VTImage_GetLine(source);
    std::vector<unsigned char> tmp(line);
    for (int y = 0; y < h; ++y) {
        std::memcpy(tmp.data(), VTImage_GetLineBits(source, y), line);
        unsigned char* d = VTImage_GetLineBits(destination, y);
        if (bpp == 1) {
            std::memset(d, 0, line);
            for (int j = 0; j < w; ++j) {
                int sj = w - 1 - j;
                if (tmp[sj >> 3] & (0x80 >> (sj & 7)))
                    d[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
            }
        } else if (bpp == 4) {
            // Pixel by pixel: the padding nibble of an odd width stays last.
            std::memset(d, 0, line);
            for (int j = 0; j < w; ++j) {
                const int sj = w - 1 - j;
                const unsigned v = (sj & 1) ? (tmp[sj >> 1] & 0x0Fu) : (tmp[sj >> 1] >> 4u);
                d[j >> 1] |= static_cast<unsigned char>((j & 1) ? v : v << 4);
            }
        } else if (bpp >= 8 && bpp % 8 == 0) {
            const int unit = bpp / 8;
            for (int j = 0; j < w; ++j)
                std::memcpy(d + j * unit, tmp.data() + (w - 1 - j) * unit, unit);
        }
    }
}

VTImage* VTImage_Rotate90(const VTImage* image)
{
    if (!image || !image->block)
        return nullptr;
    const uint32_t* m = VT_GetRGBMasks(image);
    return VTImage_CreateImage(VTImage_GetHeight(image), VTImage_GetWidth(image), VTImage_GetBpp(image),
                               VTImage_GetImageType(image), m ? m[0] : 0, m ? m[1] : 0, m ? m[2] : 0);
}

}  // namespace veltrosan
