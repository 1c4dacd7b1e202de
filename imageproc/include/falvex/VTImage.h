#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

#pragma pack(push, 1)
// Windows bitmap info header, little-endian, as stored in a picture and at
// the start of a packed DIB.
struct VTBitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
struct VTRGBQuad {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(VTBitmapInfoHeader) == 40, "info header is 40 bytes");

struct VTICCProfile {
    uint16_t flags = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
};

// Colour types reported by VTImage_GetColorType.
enum VTImageColorType { VTCT_MINISWHITE = 0, VTCT_MINISBLACK = 1, VTCT_RGB = 2, VTCT_PALETTE = 3, VTCT_RGBALPHA = 4 };

// Device-independent bitmap: rows stored bottom-up in one 16-aligned block
// behind the info header, the masks (16 bits) and the palette (up to 8 bits).
class VT_API VTImage : public VTObjectBase {
public:
    VTImage() = default;
    ~VTImage() override;
    VTImage(const VTImage&) = delete;
    VTImage& operator=(const VTImage&) = delete;

    struct Header {
        uint32_t imageType = 0;
        uint8_t background[4] = {0, 0, 0, 0};  // blue, green, red, set flag
        uint8_t transparencyTable[256];
        int32_t transparencyCount = 0;
        int32_t transparent = 0;
        VTICCProfile icc;
        int32_t orientation = 0;
    };
    Header header;
    unsigned char* block = nullptr;  // aligned; holds info header, masks, palette, bits
    VTBitmapInfoHeader* info = nullptr;
    uint32_t* masks = nullptr;
    VTRGBQuad* palette = nullptr;
    unsigned char* bits = nullptr;
};

// Allocation with the base pointer kept just below the returned address.
VT_API void* VT_MallocAlignment(size_t size, size_t alignment);
VT_API void VT_FreeAlignment(void* p);

// Decoders refuse a file whose declared width x height exceeds this many
// pixels before they allocate anything, so a tiny file cannot claim
// gigabytes. The default (2^28) holds a 600-dpi A3 scan several times over.
constexpr long long kVTImageDefaultMaxPixels = 1ll << 28;
// A count of 0 or less restores the default. Process-wide.
VT_EXTERN_C VT_API void VTImage_SetMaxPixelCount(long long pixels);
VT_EXTERN_C VT_API long long VTImage_GetMaxPixelCount(void);
// Whether a picture of this size may be made: both sides positive and the
// product within the limit.
VT_API bool VTImage_IsSizeAllowed(long long width, long long height);

VT_API VTImage* VTImage_CreateImage(int width, int height, int bitsPerPixel, int imageType, uint32_t redMask,
                                    uint32_t greenMask, uint32_t blueMask);
inline VTImage* VTImageCreate(int width, int height, int bitsPerPixel, int imageType, uint32_t redMask,
                              uint32_t greenMask, uint32_t blueMask)
{
    return VTImage_CreateImage(width, height, bitsPerPixel, imageType, redMask, greenMask, blueMask);
}
VT_EXTERN_C VT_API void VTImage_Free(VTImage* image);
inline void VTImageDestroy(VTImage* image) { VTImage_Free(image); }

VT_API VTBitmapInfoHeader* VTImage_GetInfoHeader(const VTImage* image);
VT_EXTERN_C VT_API int VTImage_GetWidth(const VTImage* image);
VT_EXTERN_C VT_API int VTImage_GetHeight(const VTImage* image);
VT_API int VTImage_GetBpp(const VTImage* image);
VT_EXTERN_C VT_API int VTImage_GetPitch(const VTImage* image);
inline int VTImageGetPitch(const VTImage* image) { return VTImage_GetPitch(image); }
VT_API int VTImage_GetLine(const VTImage* image);
VT_API VTRGBQuad* VTImage_GetPalette(const VTImage* image);
inline VTRGBQuad* VTImageGetPalette(const VTImage* image) { return VTImage_GetPalette(image); }
VT_API bool VT_HasMasks(const VTImage* image);
VT_API uint32_t* VT_GetRGBMasks(const VTImage* image);
VT_API uint32_t VTImage_GetRedMask(const VTImage* image);
VT_API uint32_t VTImage_GetGreenMask(const VTImage* image);
VT_API uint32_t VTImage_GetBlueMask(const VTImage* image);
VT_EXTERN_C VT_API unsigned char* VTImage_GetBits(const VTImage* image);
VT_API unsigned char* VTImage_GetLineBits(const VTImage* image, int row);
inline unsigned char* VTImageGetLineBits(const VTImage* image, int row) { return VTImage_GetLineBits(image, row); }
VT_API int VTImage_GetImageType(const VTImage* image);
VT_API int VTImage_GetDotsPerMeterX(const VTImage* image);
VT_API int VTImage_GetDotsPerMeterY(const VTImage* image);
VT_API void VTImage_SetDotsPerMeterX(VTImage* image, int value);
VT_API void VTImage_SetDotsPerMeterY(VTImage* image, int value);
VT_EXTERN_C VT_API int VTImage_GetOrientation(const VTImage* image);
VT_API void VTImage_SetOrientation(VTImage* image, int orientation);
VT_API void VTImage_SetTransparent(VTImage* image, bool flag);
VT_API int VTImage_GetTransparencyCount(const VTImage* image);
VT_API uint8_t* VTImage_GetTranparencyTable(VTImage* image);
VT_API void VTImage_SetTransparencyTable(VTImage* image, const uint8_t* table, int count);
VT_API bool VTImage_IsTransparent(const VTImage* image);
VT_API void VTImage_SetBkgColor(VTImage* image, const VTRGBQuad* colour);
VT_API bool VTImage_HasBkgColor(const VTImage* image);
VT_API int VTImage_GetBkgColor(const VTImage* image, VTRGBQuad* out);
VT_API VTICCProfile* VTImage_GetICCProfile(VTImage* image);
VT_API void VTImage_CreateICCProfile(VTImage* image, const void* data, uint32_t size);
VT_API void VTImage_DestroyICCProfile(VTImage* image);
VT_API int VTImage_GetColorType(const VTImage* image);

// Packed DIB: info header, masks (16 bits), 2^bpp palette entries (up to 8
// bits), rows bottom-up. Released with DeleteDIB (array delete).
VT_EXTERN_C VT_API unsigned char* VTImage_GetDIB(const VTImage* image, int* size);
VT_EXTERN_C VT_API void DeleteDIB(unsigned char* dib);
// The packed DIB an image of type 1 holds in place, the bytes VTImage_GetDIB
// would copy; valid while the image lives. Null for other types, which need
// VTImage_GetDIB's conversion.
VT_EXTERN_C VT_API const unsigned char* VTImage_GetPackedDIB(const VTImage* image, int* size);
// The type-1 picture a DIB of image is taken from: a new one the caller
// frees for 16-bit grey and 48- or 64-bit colour, else null (image serves).
VT_API VTImage* VTImage_ConvertForDIB(const VTImage* image);

VT_API VTImage* VTImage_ConvertTo32(const VTImage* image);
VT_API VTImage* VTImage_ConvertTo8(const VTImage* image);
VT_API void VTImage_ConverLine32To24(unsigned char* dst, const unsigned char* src, int pixels);
VT_API void VTImage_ConvertLine8To24(unsigned char* dst, const unsigned char* indices, int pixels,
                                     const VTRGBQuad* palette);
// From an 8-bit 1/3/4-channel matrix; pixel formats 0 and 1 give a 1-bit
// picture (255 -> white). Null for any other matrix.
VT_API VTImage* CVMatConvertToVTImage(const cv::Mat& matrix, int pixelFormat);
VT_API void VTImage_FlipTB(VTImage* destination, const VTImage* source);
VT_API void VTImage_FlipLR(VTImage* destination, const VTImage* source);
VT_API VTImage* VTImage_Rotate90(const VTImage* image);

}  // namespace veltrosan
