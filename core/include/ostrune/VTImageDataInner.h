#pragma once

#include "ostrune/ImageData.h"

namespace veltrosan {

// Working image of the conversions: either owns zeroed pixels or borrows the
// caller's buffer without ever freeing it.
class VT_API VTImageDataInner : public basic_structures::CImageData {
public:
    // Owns height * stride zeroed bytes.
    VTImageDataInner(int width, int height, int stride, ImagePixelFormat format);
    // Borrows bytes (height * stride of them); the caller keeps ownership.
    VTImageDataInner(const unsigned char* bytes, int width, int height, int stride, ImagePixelFormat format);
    ~VTImageDataInner() override;

    unsigned char* GetBytes() { return m_bytes; }
    const unsigned char* GetBytes() const { return m_bytes; }
    void SetOrientationAngle(int angle) { m_orientation = angle; }
    bool BorrowsBytes() const { return m_borrowsBytes; }

private:
    bool m_borrowsBytes;
};

}  // namespace veltrosan
