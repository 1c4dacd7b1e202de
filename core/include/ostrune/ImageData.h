#pragma once

#include "ostrune/ImagePixelFormat.h"
#include "ostrune/ImageTag.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// An image in memory. It owns its pixel copy and its tag.
class VT_API CImageData {
public:
    // Empty image, format 8-bit gray.
    CImageData();
    // Copies bytesLength bytes from bytes (when non-null) and clones tag (when
    // non-null); the caller keeps both.
    CImageData(int bytesLength, const unsigned char* bytes, int width, int height, int stride,
               ImagePixelFormat format, int orientation = 0, const CImageTag* tag = nullptr);
    virtual ~CImageData();
    CImageData(const CImageData&) = delete;
    CImageData& operator=(const CImageData&) = delete;

    const unsigned char* GetBytes() const { return m_bytes; }
    int GetBytesLength() const { return m_bytesLength; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    ImagePixelFormat GetImagePixelFormat() const { return m_format; }
    int GetOrientation() const { return m_orientation; }
    // Stays owned by the image.
    const CImageTag* GetImageTag() const { return m_tag; }
    // Stores a clone of tag; null removes the tag; the held tag itself is kept.
    void SetImageTag(const CImageTag* tag);

protected:
    int m_bytesLength;
    unsigned char* m_bytes;  // array-new, or null
    int m_width;
    int m_height;
    int m_stride;
    ImagePixelFormat m_format;
    int m_orientation;
    CImageTag* m_tag;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
