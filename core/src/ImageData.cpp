#include "ostrune/ImageData.h"

#include <cstring>

namespace veltrosan {
namespace basic_structures {

CImageData::CImageData()
    : m_bytesLength(0),
      m_bytes(nullptr),
      m_width(0),
      m_height(0),
      m_stride(0),
      m_format(IPF_GRAYSCALE),
      m_orientation(0),
      m_tag(nullptr)
{
}

CImageData::CImageData(int bytesLength, const unsigned char* bytes, int width, int height, int stride,
                       ImagePixelFormat format, int orientation, const CImageTag* tag)
    : m_bytesLength(bytesLength),
      m_bytes(nullptr),
      m_width(width),
      m_height(height),
      m_stride(stride),
      m_format(format),
      m_orientation(orientation),
      m_tag(tag ? tag->Clone() : nullptr)
{
    if (bytes && bytesLength > 0) {
        m_bytes = new unsigned char[static_cast<std::size_t>(bytesLength)]();
        std::memcpy(m_bytes, bytes, static_cast<std::size_t>(bytesLength));
    }
}

CImageData::~CImageData()
{
    delete[] m_bytes;
    delete m_tag;
}

void CImageData::SetImageTag(const CImageTag* tag)
{
    if (tag == m_tag)
        return;
    delete m_tag;
    m_tag = tag ? tag->Clone() : nullptr;
}

}  // namespace basic_structures
}  // namespace veltrosan
