/*
 * Builds an image that either owns a zero-filled buffer or borrows the caller's bytes, with
 * m_borrowsBytes telling the destructor which. Both constructors hand the base no bytes and set
 * length and pointer themselves.
 */
#include "ostrune/VTImageDataInner.h"

#include <cstdint>
#include <limits>

namespace veltrosan {

namespace {

int RowsLength(int height, int stride)
{
    // Widened before multiplying: 50000 rows of 60000 bytes make 3000000000, beyond an int, and
    // give 0 as an empty image does.
    const int64_t length = int64_t{height} * stride;
    if (length <= 0 || length > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(length);
}

}  // namespace

VTImageDataInner::VTImageDataInner(int width, int height, int stride, ImagePixelFormat format)
    : CImageData(0, nullptr, width, height, stride, format, 0, nullptr), m_borrowsBytes(false)
{
    m_bytesLength = RowsLength(height, stride);
    if (m_bytesLength > 0)
        m_bytes = new unsigned char[static_cast<std::size_t>(m_bytesLength)]();
}

VTImageDataInner::VTImageDataInner(const unsigned char* bytes, int width, int height, int stride,
                                   ImagePixelFormat format)
    : CImageData(0, nullptr, width, height, stride, format, 0, nullptr), m_borrowsBytes(true)
{
    m_bytesLength = RowsLength(height, stride);
    // The buffer stays the caller's; the destructor lets go of it unfreed.
    m_bytes = const_cast<unsigned char*>(bytes);
}

VTImageDataInner::~VTImageDataInner()
{
    // The base destructor runs after this body, so a borrowed pointer has to be gone by then.
    if (m_borrowsBytes)
        m_bytes = nullptr;
}

}  // namespace veltrosan
