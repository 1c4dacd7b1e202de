#include "falvex/VTMatrixDIB.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include "falvex/KJQImgIOModuleLoader.h"
#include "falvex/VTImageNode.h"
#include "imaging/io/de_Bmp.h"
#include "imaging/io/de_Jpeg.h"
#include "imaging/io/de_Png.h"
#include "imaging/io/NodeRowsIntoMatrix.h"
#include "ostrune/CImageDataWrapper.h"
#include "ostrune/ConvertData.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/PixelConversion.h"

namespace veltrosan {

namespace {

int32_t I32(const unsigned char* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
uint32_t U32(const unsigned char* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint16_t U16(const unsigned char* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }

// The matrix a JPEG decodes into when its rows need no conversion.
unsigned char* MatrixRows(void* context, int width, int height, int components, std::ptrdiff_t* step)
{
    try {
        cv::Mat& rows = *static_cast<cv::Mat*>(context);
        rows.create(height, width, components == 3 ? CV_8UC3 : CV_8UC1);
        *step = static_cast<std::ptrdiff_t>(rows.step[0]);
        return rows.data;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A file whose pixels its decoder delivers as the matrix keeps them (colour
// into a colour matrix, grey into a gray one) is decoded straight into the
// matrix: the picture, its DIB and the conversion would only copy the same
// bytes twice. False when the file needs the general path.
template <typename Node>
bool ReadRowsIntoMatrix(Node& node, int colourMode, VTMatrix& matrix, int& errorCode)
{
    if (colourMode != VTCM_GRAY && colourMode != VTCM_COLOUR && colourMode != VTCM_AUTO)
        return false;
    cv::Mat rows;
    const int done = node.LoadRows(colourMode != VTCM_GRAY, colourMode != VTCM_COLOUR, MatrixRows, &rows);
    if (done == 0)
        return false;
    if (done < 0)
        errorCode = EC_IMAGE_READ_FAILED;
    else
        matrix.SetMat(rows);
    return true;
}

// A DIB whose header, masks and palette lie at dib (size bytes) and whose
// rows follow the palette, or lie apart at rowsApart (rowsApartLength bytes)
// as in a decoded picture.
void MatrixFromBitmap(const unsigned char* dib, long long dibSize, const unsigned char* rowsApart,
                      long long rowsApartLength, int& errorCode, int colourMode, VTMatrix* out)
{
    errorCode = EC_DIB_BUFFER_INVALID;
    if (!dib || !out || dibSize < 40)
        return;
    const int32_t width = I32(dib + 4), height = I32(dib + 8);
    const int bpp = U16(dib + 14);
    const uint32_t compression = U32(dib + 16), used = U32(dib + 32);
    if ((compression != 0 && compression != 3) || height <= 0 || width <= 0)
        return;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return;
    if (compression == 3 && bpp != 16 && bpp != 32)
        return;
    if (colourMode != VTCM_GRAY && colourMode != VTCM_COLOUR && colourMode != VTCM_AUTO)
        return;
    // One palette count serves the size check, the gray table and the row
    // offset, so a short palette can never be read past.
    uint32_t entries = 0;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        if (used > full)
            return;
        entries = used ? used : full;
    }
    const long long rowSize = ((static_cast<long long>(width) * bpp + 31) / 32) * 4;
    const long long headerBytes = compression == 3 ? 52 : 40;
    const long long afterPalette = dibSize - headerBytes - 4ll * entries;
    const long long left = rowsApart ? rowsApartLength : afterPalette;
    // The row limit is checked by division: the product of the largest
    // width and height overflows even 64 bits.
    if (afterPalette < 0 || left < 0 || rowSize > 0x7FFFFFFF / height || left < rowSize * height)
        return;
    const unsigned char* palette = dib + headerBytes;
    const unsigned char* rows = rowsApart ? rowsApart : palette + 4 * entries;

    ConvertData job;
    job.bytes = rows;
    job.width = width;
    job.height = height;
    job.stride = static_cast<int>(rowSize);
    job.bitsPerPixel = bpp;
    job.bottomUp = true;
    job.isRGB565 = bpp == 16 && compression == 3 && U32(dib + 40) == 0xF800 && U32(dib + 44) == 0x07E0 &&
                   U32(dib + 48) == 0x001F;
    job.isSwappedOrder = false;
    job.isYUV = false;
    job.channelUsage = CCUT_UNSET;
    job.bytesLength = left;
    if (bpp <= 8) {
        job.palette.assign(1u << bpp, 0);
        for (uint32_t i = 0; i < entries; ++i) {
            const unsigned char* q = palette + 4 * i;
            job.palette[i] = static_cast<unsigned char>((q[1] * 38550 + q[2] * 19562 + q[0] * 7424) >> 16);
        }
        if (bpp == 1) {
            const bool firstDarker = entries < 2 || job.palette[0] <= job.palette[1];
            job.palette[0] = firstDarker ? 0 : 255;
            job.palette[1] = firstDarker ? 255 : 0;
        }
    }
    const bool gray = colourMode == VTCM_GRAY || (colourMode == VTCM_AUTO && bpp <= 8);
    VTImageDataInner* converted = gray ? VT_ConvertToGrayscale(&job) : VT_ConvertToRGB(&job);
    if (!converted)
        return;
    VTRef<CImageDataWrapper> wrapper(new CImageDataWrapper(converted));
    VTMatrix made;
    made.CreateMat(wrapper);
    if (made.empty())
        return;
    *out = made;
    errorCode = 0;
}

// The first page of the file as a picture, taken into the matrix where it
// lies.
void ReadPictureIntoMatrix(VTRef<VTImageNode>& node, int colourMode, VTMatrix& matrix, int& errorCode)
{
    std::unique_ptr<VTImage, void (*)(VTImage*)> picture(nullptr, VTImage_Free);
    try {
        picture.reset(node->GetNextPage());
        node.reset();
    } catch (const std::exception&) {
        errorCode = EC_NO_MEMORY;
        return;
    }
    try {
        ReadDecodedPictureIntoMatrix(picture.get(), colourMode, matrix, errorCode);
    } catch (const std::bad_alloc&) {
        errorCode = EC_NO_MEMORY;
    }
}

}  // namespace

void ReadDecodedPictureIntoMatrix(const VTImage* picture, int colourMode, VTMatrix& matrix, int& errorCode)
{
    const std::unique_ptr<VTImage, void (*)(VTImage*)> converted(VTImage_ConvertForDIB(picture), VTImage_Free);
    const VTImage* source = converted ? converted.get() : picture;
    if (!source || source->header.imageType != 1 || !source->info) {
        errorCode = EC_IMAGE_READ_FAILED;
        return;
    }
    const long long rowsLength = static_cast<long long>(VTImage_GetPitch(source)) * VTImage_GetHeight(source);
    const unsigned char* head = reinterpret_cast<const unsigned char*>(source->info);
    MatrixFromBitmap(head, source->bits - head, source->bits, rowsLength, errorCode, colourMode, &matrix);
}

bool ReadNodeRowsIntoMatrix(VTImageNode& node, int colourMode, bool withJpeg, VTMatrix& matrix, int& errorCode)
{
    switch (node.GetFormat()) {
    case VTIF_JPEG:
        return withJpeg && ReadRowsIntoMatrix(static_cast<VT_JPEGNode&>(node), colourMode, matrix, errorCode);
    case VTIF_PNG:
        return ReadRowsIntoMatrix(static_cast<VT_PNGNode&>(node), colourMode, matrix, errorCode);
    case VTIF_BMP:
        return ReadRowsIntoMatrix(static_cast<VT_BMPNode&>(node), colourMode, matrix, errorCode);
    default:
        return false;
    }
}

void GetMatrixByDIB(const void* dib, int dibSize, int& errorCode, int colourMode, VTMatrix* out)
{
    MatrixFromBitmap(static_cast<const unsigned char*>(dib), dibSize, nullptr, 0, errorCode, colourMode, out);
}

VTMatrix* ReadVTMatrixFromFile(const char* path, int& errorCode, int colourMode)
{
    VTMatrix* matrix = new VTMatrix();
    KJQImgIOModuleLoader::m_Instance.Init();
    VTRef<VTImageNode> node;
    errorCode = VTImage_GetImgNode(path, node);
    if (errorCode != 0)
        return matrix;
    if (ReadNodeRowsIntoMatrix(*node, colourMode, true, *matrix, errorCode))
        return matrix;
    ReadPictureIntoMatrix(node, colourMode, *matrix, errorCode);
    return matrix;
}

int VTMatrixWriteToFile(const VTMatrix& matrix, const char* path, bool noReplace)
{
    return KJQImgIOModuleLoader::m_Instance.KJQ_CVMatWriteToFile(matrix.GetMat(), matrix.GetImagePixelFormat(), path,
                                                                 noReplace);
}

bool VTMatrixWrite(const void* image, const char* path)
{
    if (!image)
        return false;
    return VTMatrixWriteToFile(*static_cast<const VTMatrix*>(image), path) == 0;
}

}  // namespace veltrosan
