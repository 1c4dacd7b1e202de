// Conversion of caller buffers into matrices and of matrices into buffers.
#include <cstring>
#include <memory>

#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/PixelConversion.h"

namespace veltrosan {

namespace {

// A public image laid over the caller's bytes for the conversion; it never
// frees them.
class BorrowedImage : public basic_structures::CImageData {
public:
    BorrowedImage(const unsigned char* bytes, int length, int width, int height, int stride, ImagePixelFormat format)
    {
        m_bytes = const_cast<unsigned char*>(bytes);
        m_bytesLength = length;
        m_width = width;
        m_height = height;
        m_stride = stride;
        m_format = format;
    }
    ~BorrowedImage() override { m_bytes = nullptr; }
};

// Bytes one row of the format takes (the Y plane for NV21 and NV12); -1 for
// an unknown format.
long long RowBytes(ImagePixelFormat format, long long width)
{
    switch (format) {
    case IPF_BINARY:
    case IPF_BINARY_INVERTED:
        return (width + 7) / 8;
    case IPF_GRAYSCALE:
    case IPF_BINARY8:
    case IPF_NV21:
    case IPF_NV12:
        return width;
    case IPF_RGB565:
    case IPF_RGB555:
        return 2 * width;
    case IPF_BGR24:
    case IPF_RGB24:
        return 3 * width;
    case IPF_BGRA32:
    case IPF_RGBA32:
        return 4 * width;
    case IPF_BGR48:
        return 6 * width;
    case IPF_RGBA64:
    case IPF_BGRA64:
        return 8 * width;
    }
    return -1;
}

}  // namespace

void VTMatrix::GetMatrixByBuffer(const unsigned char* bytes, int width, int height, int stride,
                                 ImagePixelFormat format, int& errorCode, int /*colourMode*/, VTMatrix* out,
                                 ColourChannelUsageType usage, int bytesLength)
{
    if (!bytes || !out) {
        errorCode = EC_NULL_POINTER;
        return;
    }
    const long long rowBytes = RowBytes(format, width);
    const bool yuv = format == IPF_NV21 || format == IPF_NV12;
    const long long needed = yuv ? static_cast<long long>(stride) * height * 3 / 2
                                 : static_cast<long long>(stride) * height;
    if (width <= 0 || height <= 0 || rowBytes < 0 || stride < rowBytes || needed > 0x7fffffffLL ||
        (bytesLength >= 0 && bytesLength < needed)) {
        errorCode = EC_IMAGE_DATA_INVALID;
        return;
    }
    const BorrowedImage borrowed(bytes, static_cast<int>(needed), width, height, stride, format);
    int convertError = 0;
    std::unique_ptr<basic_structures::CImageData> image(
        VT_ConvertImageDataWithErrorCode(&borrowed, usage, &convertError));
    if (!image) {
        if (convertError != 0) {
            errorCode = convertError;
            return;
        }
        image.reset(new basic_structures::CImageData(static_cast<int>(needed), bytes, width, height, stride, format,
                                                     0, nullptr));
    }
    VTRef<CImageDataWrapper> wrapper(new CImageDataWrapper(image.release()));
    out->CreateMat(wrapper);
    errorCode = out->empty() ? EC_IMAGE_DATA_INVALID : 0;
}

void VTMatrix::ConvertToBuffer(unsigned char*& buffer, int& length, int& width, int& height, int& stride,
                               ImagePixelFormat& format, bool allocate) const
{
    height = m_mat.rows;
    width = m_mat.cols;
    const bool oneBit = m_format == IPF_BINARY || m_format == IPF_BINARY_INVERTED;
    stride = oneBit ? ((width + 31) / 32) * 4 : (height > 0 ? CalcBytesLength() / height : 0);
    length = height * stride;
    format = m_format;
    if (allocate)
        buffer = length > 0 ? new unsigned char[static_cast<size_t>(length)]() : nullptr;
    if (!buffer || length <= 0)
        return;
    const size_t pixelSize = m_mat.elemSize();
    for (int y = 0; y < height; ++y) {
        unsigned char* dst = buffer + static_cast<size_t>(y) * static_cast<size_t>(stride);
        const unsigned char* src = m_mat.ptr<unsigned char>(y);
        if (oneBit) {
            std::memset(dst, 0, static_cast<size_t>(stride));
            for (int x = 0; x < width; ++x)
                if (src[static_cast<size_t>(x) * pixelSize] == 255)
                    dst[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        } else {
            // Only the row's own pixels are read; the padding is zeroed.
            const size_t rowBytes = std::min(static_cast<size_t>(stride), static_cast<size_t>(width) * pixelSize);
            std::memcpy(dst, src, rowBytes);
            std::memset(dst + rowBytes, 0, static_cast<size_t>(stride) - rowBytes);
        }
    }
}

int VTMatrix::ConvertToCImageData(basic_structures::CImageData** out) const
{
    if (!out)
        return EC_NULL_POINTER;
    unsigned char* buffer = nullptr;
    int length = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    ImagePixelFormat format = IPF_GRAYSCALE;
    ConvertToBuffer(buffer, length, width, height, stride, format, true);
    std::unique_ptr<unsigned char[]> owned(buffer);
    *out = new basic_structures::CImageData(length, owned.get(), width, height, stride, format, 0, nullptr);
    return 0;
}

}  // namespace veltrosan
