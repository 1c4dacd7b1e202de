#include "ostrune/PixelConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "YUVTransformer.h"

using veltrosan::ConvertData;
using veltrosan::VTImageDataInner;
using veltrosan::basic_structures::CImageData;

namespace {

constexpr int kConversionLogLevel = 9;

bool IsSingleColourChannel(int usage)
{
    return usage >= CCUT_R_CHANNEL_ONLY && usage <= CCUT_B_CHANNEL_ONLY;
}

// Bytes one row of width pixels takes at a depth; 0 for an unknown depth.
int64_t RowBytes(int bitsPerPixel, bool isYUV, int width)
{
    const int64_t w = width;
    if (isYUV)
        return w;  // the Y plane: one byte a pixel
    switch (bitsPerPixel) {
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    case 8: return w;
    case 16: return w * 2;
    case 24: return w * 3;
    case 32: return w * 4;
    case 48: return w * 6;
    case 64: return w * 8;
    default: return 0;
    }
}

// Bytes a buffer of height rows must hold: YUV 4:2:0 adds a half-height chroma
// plane, and even a one-byte Y plane reads one chroma pair.
int64_t RequiredLength(int64_t stride, int height, bool isYUV)
{
    const int64_t rows = stride * height;
    return isYUV ? std::max<int64_t>(rows + rows / 2, 2) : rows;
}

// The source buffer holds every row the description names.
bool DescribesReadableRows(const ConvertData& data)
{
    if (data.bytes == nullptr || data.width <= 0 || data.height <= 0)
        return false;
    const int64_t rowBytes = RowBytes(data.bitsPerPixel, data.isYUV, data.width);
    if (rowBytes == 0 || data.stride < rowBytes)
        return false;
    const bool withChroma = data.isYUV && data.bitsPerPixel == 24;
    return data.bytesLength < 0 || data.bytesLength >= RequiredLength(data.stride, data.height, withChroma);
}

bool FitsOutput(int width, int height, int bytesPerPixel)
{
    return int64_t{width} * height * bytesPerPixel <= INT32_MAX;
}

const unsigned char* SourceRow(const ConvertData& data, int row)
{
    const int memoryRow = data.bottomUp ? data.height - 1 - row : row;
    return data.bytes + static_cast<int64_t>(memoryRow) * data.stride;
}

// Palettes of bitmaps may be shorter than their depth allows.
unsigned char PaletteValue(const std::vector<unsigned char>& palette, unsigned index)
{
    return index < palette.size() ? palette[index] : 0;
}

bool IsIdentityPalette(const std::vector<unsigned char>& palette)
{
    if (palette.size() < 256)
        return false;
    for (unsigned i = 0; i < 256; ++i)
        if (palette[i] != i)
            return false;
    return true;
}

unsigned char Clamp8(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

unsigned char WeightedGray(unsigned r, unsigned g, unsigned b)
{
    return static_cast<unsigned char>((19562 * r + 38550 * g + 7424 * b) >> 16);
}

unsigned char Gray16(unsigned w, bool isRGB565, int usage)
{
    const unsigned low = w & 0xFF;
    const unsigned high = w >> 8;
    const unsigned blue = (low * 8) & 0xFF;
    if (isRGB565) {
        switch (usage) {
        case CCUT_R_CHANNEL_ONLY: return static_cast<unsigned char>(high & 0xF8);
        case CCUT_G_CHANNEL_ONLY: return static_cast<unsigned char>(((w >> 5) << 2) & 0xFF);
        case CCUT_B_CHANNEL_ONLY: return static_cast<unsigned char>(blue);
        default:
            return static_cast<unsigned char>(
                ((w & 0x1F) * 8 * 7424 + ((w >> 5) & 0x3F) * 4 * 38550 + (w >> 11) * 8 * 19562) >> 16);
        }
    }
    switch (usage) {
    case CCUT_R_CHANNEL_ONLY: return static_cast<unsigned char>((high * 2) & 0xF8);
    case CCUT_G_CHANNEL_ONLY: return static_cast<unsigned char>((w >> 2) & 0xF8);
    case CCUT_B_CHANNEL_ONLY: return static_cast<unsigned char>(blue);
    default:
        return static_cast<unsigned char>(((w & 0x1F) * 8 * 7424 + ((w >> 2) & 0xF8) * 38550 +
                                           ((w >> 7) & 0xF8) * 19562) >> 16);
    }
}

// Two-level rows through their two palette levels. The eight pixels of every
// byte value are laid out once an image, so a row is a copy of eight bytes
// per source byte rather than a lookup per pixel.
class BinaryRows {
public:
    explicit BinaryRows(const std::vector<unsigned char>& palette)
        : m_level{PaletteValue(palette, 0), PaletteValue(palette, 1)}
    {
        for (unsigned bits = 0; bits < 256; ++bits)
            for (unsigned k = 0; k < 8; ++k)
                m_pixels[bits][k] = m_level[(bits >> (7 - k)) & 1u];
    }

    void Row(const unsigned char* src, unsigned char* dst, int width) const
    {
        int j = 0;
        for (; j + 8 <= width; j += 8)
            std::memcpy(dst + j, m_pixels[src[j >> 3]], 8);
        for (; j < width; ++j)
            dst[j] = m_level[(src[j >> 3] >> (7 - (j & 7))) & 1u];
    }

private:
    unsigned char m_level[2];
    unsigned char m_pixels[256][8];
};

// One row of a depth other than 1 (BinaryRows) to gray.
void GrayRow(const ConvertData& data, const unsigned char* src, unsigned char* dst)
{
    const int width = data.width;
    const int usage = data.channelUsage;
    switch (data.bitsPerPixel) {
    case 4:
        for (int j = 0; j < width; ++j)
            dst[j] = PaletteValue(data.palette, (j & 1) ? (src[j >> 1] & 0x0Fu) : (src[j >> 1] >> 4));
        break;
    case 8:
        if (data.palette.empty()) {
            std::memcpy(dst, src, static_cast<std::size_t>(width));
        } else {
            // Locals: byte stores may alias the vector's own fields, which
            // kept the loop reloading them for every pixel.
            const unsigned char* palette = data.palette.data();
            const std::size_t entries = data.palette.size();
            for (int j = 0; j < width; ++j)
                dst[j] = src[j] < entries ? palette[src[j]] : 0;
        }
        break;
    case 16:
        for (int j = 0; j < width; ++j)
            dst[j] = Gray16(src[2 * j] | (unsigned{src[2 * j + 1]} << 8), data.isRGB565, usage);
        break;
    case 24:
    case 32: {
        const int step = data.bitsPerPixel / 8;
        const int r = data.isSwappedOrder ? 0 : 2;
        const int b = data.isSwappedOrder ? 2 : 0;
        for (int j = 0; j < width; ++j) {
            const unsigned char* p = src + j * step;
            switch (usage) {
            case CCUT_R_CHANNEL_ONLY: dst[j] = p[r]; break;
            case CCUT_G_CHANNEL_ONLY: dst[j] = p[1]; break;
            case CCUT_B_CHANNEL_ONLY: dst[j] = p[b]; break;
            default: dst[j] = WeightedGray(p[r], p[1], p[b]); break;
            }
        }
        break;
    }
    default:
        break;
    }
}

void ColourRow(const ConvertData& data, const unsigned char* src, unsigned char* dst)
{
    const int width = data.width;
    switch (data.bitsPerPixel) {
    case 1:
        for (int j = 0; j < width; ++j)
            std::memset(dst + 3 * j, PaletteValue(data.palette, (src[j >> 3] >> (7 - (j & 7))) & 1u), 3);
        break;
    case 4:
        for (int j = 0; j < width; ++j) {
            const unsigned index = (j & 1) ? (src[j >> 1] & 0x0Fu) : (src[j >> 1] >> 4);
            std::memset(dst + 3 * j, static_cast<int>(index * 15), 3);
        }
        break;
    case 8:
        for (int j = 0; j < width; ++j)
            std::memset(dst + 3 * j, src[j], 3);
        break;
    case 16:
        for (int j = 0; j < width; ++j) {
            const unsigned w = src[2 * j] | (unsigned{src[2 * j + 1]} << 8);
            unsigned char* p = dst + 3 * j;
            p[0] = static_cast<unsigned char>(((w & 0xFF) * 8) & 0xFF);
            if (data.isRGB565) {
                p[1] = static_cast<unsigned char>(((w >> 5) << 2) & 0xFF);
                p[2] = static_cast<unsigned char>((w >> 8) & 0xF8);
            } else {
                p[1] = static_cast<unsigned char>((w >> 2) & 0xF8);
                p[2] = static_cast<unsigned char>((w >> 7) & 0xF8);
            }
        }
        break;
    case 24:
        if (!data.isSwappedOrder) {
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
            break;
        }
        [[fallthrough]];
    case 32: {
        const int step = data.bitsPerPixel / 8;
        const int first = data.isSwappedOrder ? 2 : 0;
        for (int j = 0; j < width; ++j) {
            const unsigned char* p = src + j * step;
            dst[3 * j] = p[first];
            dst[3 * j + 1] = p[1];
            dst[3 * j + 2] = p[2 - first];
        }
        break;
    }
    case 48:
        for (int j = 0; j < width; ++j) {
            const unsigned char* p = src + j * 6;
            dst[3 * j] = p[1];
            dst[3 * j + 1] = p[3];
            dst[3 * j + 2] = p[5];
        }
        break;
    case 64: {
        const int first = data.isSwappedOrder ? 1 : 5;
        for (int j = 0; j < width; ++j) {
            const unsigned char* p = src + j * 8;
            dst[3 * j] = p[first];
            dst[3 * j + 1] = p[3];
            dst[3 * j + 2] = p[6 - first];
        }
        break;
    }
    default:
        break;
    }
}

// Y plane then the interleaved chroma plane; pairs past the end of the
// buffer fall back to the last whole pair.
void ConvertYUVToColour(const ConvertData& data, unsigned char* out)
{
    const veltrosan::YUVTransformer& t = veltrosan::YUVTransformer::Instance();
    const int64_t stride = data.stride;
    const int64_t end = int64_t{data.height} * stride * 3 / 2;
    int64_t corrected = -1;
    for (int i = 0; i < data.height; ++i) {
        const unsigned char* yRow = data.bytes + i * stride;
        unsigned char* dst = out + static_cast<int64_t>(i) * data.width * 3;
        for (int j = 0; j < data.width; ++j) {
            int64_t f = stride * (data.height + (i >> 1)) + (j & ~1);
            if (f + 1 >= end) {
                if (corrected < 0) {
                    corrected = f;
                    while (corrected > end)
                        corrected -= 2;
                    corrected = corrected - 2 > 0 ? corrected - 2 : 0;
                }
                f = corrected;
            }
            unsigned v = data.bytes[f];
            unsigned u = data.bytes[f + 1];
            if (data.isSwappedOrder) {
                const unsigned swap = v;
                v = u;
                u = swap;
            }
            const int y = t.y2rgb[yRow[j]];
            dst[3 * j] = Clamp8(y + t.u2b[u]);
            dst[3 * j + 1] = Clamp8(y - t.v2g[v] - t.u2g[u]);
            dst[3 * j + 2] = Clamp8(y + t.v2r[v]);
        }
    }
}

}  // namespace

VTImageDataInner* VT_ConvertToGrayscale(ConvertData* data)
{
    if (data == nullptr || int64_t{data->width} * data->height <= 0)
        return nullptr;
    const int bpp = data->bitsPerPixel;
    const bool supported = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 32 || (bpp == 24 && !data->isYUV);
    if (!supported || !DescribesReadableRows(*data) || !FitsOutput(data->width, data->height, 1))
        return nullptr;
    auto result = std::make_unique<VTImageDataInner>(data->width, data->height, data->width,
                                                     bpp == 1 ? IPF_BINARY8 : IPF_GRAYSCALE);
    unsigned char* out = result->GetBytes();
    // Gray bitmaps mostly carry the identity palette: their rows are copies.
    const bool plain = bpp == 8 && (data->palette.empty() || IsIdentityPalette(data->palette));
    if (plain && data->stride == data->width && !data->bottomUp) {
        std::memcpy(out, data->bytes, static_cast<std::size_t>(result->GetBytesLength()));
        return result.release();
    }
    std::optional<BinaryRows> binary;
    if (bpp == 1)
        binary.emplace(data->palette);
    for (int i = 0; i < data->height; ++i) {
        unsigned char* row = out + static_cast<int64_t>(i) * data->width;
        if (plain)
            std::memcpy(row, SourceRow(*data, i), static_cast<std::size_t>(data->width));
        else if (binary)
            binary->Row(SourceRow(*data, i), row, data->width);
        else
            GrayRow(*data, SourceRow(*data, i), row);
    }
    return result.release();
}

VTImageDataInner* VT_ConvertToRGB(ConvertData* data)
{
    if (data == nullptr || int64_t{data->width} * 3 * data->height <= 0)
        return nullptr;
    const int bpp = data->bitsPerPixel;
    const bool yuv = data->isYUV && bpp == 24;
    const bool supported = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 || bpp == 48 ||
                           bpp == 64;
    if (!supported || !DescribesReadableRows(*data) || !FitsOutput(data->width, data->height, 3))
        return nullptr;
    auto result = std::make_unique<VTImageDataInner>(data->width, data->height, data->width * 3, IPF_BGR24);
    unsigned char* out = result->GetBytes();
    if (yuv) {
        ConvertYUVToColour(*data, out);
        return result.release();
    }
    for (int i = 0; i < data->height; ++i)
        ColourRow(*data, SourceRow(*data, i), out + static_cast<int64_t>(i) * data->width * 3);
    return result.release();
}

namespace {

int Fail(int* errorCode, int code)
{
    if (errorCode)
        *errorCode = code;
    return code;
}

bool IsKnownFormat(int format)
{
    return format >= IPF_BINARY && format <= IPF_NV12;
}

// Application buffers are checked before a byte is read.
bool HoldsItsRows(const CImageData& image)
{
    const int format = image.GetImagePixelFormat();
    if (image.GetBytes() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0 || !IsKnownFormat(format))
        return false;
    ConvertData layout;
    layout.UpdateByFormat(image.GetImagePixelFormat());
    const bool yuv = format == IPF_NV21 || format == IPF_NV12;
    const int64_t rowBytes = RowBytes(layout.bitsPerPixel, yuv, image.GetWidth());
    if (rowBytes == 0 || image.GetStride() < rowBytes)
        return false;
    return image.GetBytesLength() >= RequiredLength(image.GetStride(), image.GetHeight(), yuv);
}

}  // namespace

VTImageDataInner* VT_ConvertImageData(const CImageData* image, ColourChannelUsageType usage)
{
    return VT_ConvertImageDataWithErrorCode(image, usage, nullptr);
}

VTImageDataInner* VT_ConvertImageDataWithErrorCode(const CImageData* image, ColourChannelUsageType usage,
                                                   int* errorCode)
{
    Fail(errorCode, EC_OK);
    if (image == nullptr) {
        Fail(errorCode, EC_NULL_POINTER);
        return nullptr;
    }
    if (!HoldsItsRows(*image)) {
        Fail(errorCode, EC_IMAGE_DATA_INVALID);
        return nullptr;
    }
    const ImagePixelFormat format = image->GetImagePixelFormat();
    const int width = image->GetWidth();
    const int stride = image->GetStride();
    const bool oneColour = IsSingleColourChannel(usage);

    // Already in a form the algorithms take.
    if ((format == IPF_GRAYSCALE || format == IPF_BINARY8) && stride == width)
        return nullptr;
    if (format == IPF_BGR24 && int64_t{stride} == int64_t{width} * 3 && !oneColour)
        return nullptr;

    bool toColour;
    if (format == IPF_NV21 || format == IPF_NV12)
        toColour = oneColour || usage != CCUT_Y_CHANNEL_ONLY;
    else if (oneColour)
        toColour = false;
    else
        toColour = format > IPF_GRAYSCALE && format != IPF_BINARY8;

    ConvertData data;
    data.bytes = image->GetBytes();
    data.width = width;
    data.height = image->GetHeight();
    data.stride = stride;
    data.channelUsage = usage;
    data.bytesLength = image->GetBytesLength();
    data.UpdateByFormat(format);

    veltrosan::VTLog& log = veltrosan::VTLog::m_instance;
    const bool logging = log.AllowLogging(kConversionLogLevel, veltrosan::kLogModeText);
    if (logging)
        log.WriteTextLog(kConversionLogLevel, "before convert imagePixelFormat: %d\n", static_cast<int>(format));

    VTImageDataInner* result = toColour ? VT_ConvertToRGB(&data) : VT_ConvertToGrayscale(&data);
    if (result == nullptr) {
        // The buffer was checked above: what is left is a depth with no form for this usage.
        Fail(errorCode, EC_BPP_NOT_SUPPORTED);
        return nullptr;
    }
    result->SetImageTag(image->GetImageTag());
    result->SetOrientationAngle(image->GetOrientation());
    if (logging) {
        log.WriteTextLog(kConversionLogLevel, "after convert imagePixelFormat: %d\n",
                         static_cast<int>(result->GetImagePixelFormat()));
        log.WriteTextLog(kConversionLogLevel, "bytesSize: %d", result->GetBytesLength());
    }
    return result;
}
