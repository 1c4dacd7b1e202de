#include "ostrune/CImageDataWrapper.h"

namespace veltrosan {

CImageDataWrapper::~CImageDataWrapper()
{
    delete m_image;
}

CImageDataWrapper* CImageDataWrapper::DeepCopy() const
{
    if (m_image == nullptr)
        return new CImageDataWrapper(nullptr);
    const basic_structures::CImageData& image = *m_image;
    return new CImageDataWrapper(new basic_structures::CImageData(
        image.GetBytesLength(), image.GetBytes(), image.GetWidth(), image.GetHeight(), image.GetStride(),
        image.GetImagePixelFormat(), image.GetOrientation(), image.GetImageTag()));
}

}  // namespace veltrosan
