#include "ostrune/ImageSourceAdapter.h"

#include "ImageSourceAdapterInner.h"
#include "ostrune/PixelConversion.h"

namespace veltrosan {
namespace basic_structures {

CImageSourceAdapter::CImageSourceAdapter() : m_inner(new CImageSourceAdapterInner()) {}

CImageSourceAdapter::~CImageSourceAdapter() = default;

void CImageSourceAdapter::AddImageToBuffer(const CImageData* image, bool copyImage)
{
    if (image == nullptr)
        return;
    std::unique_ptr<CImageData> owned;
    if (copyImage) {
        owned.reset(new CImageData(image->GetBytesLength(), image->GetBytes(), image->GetWidth(), image->GetHeight(),
                                   image->GetStride(), image->GetImagePixelFormat(), image->GetOrientation(),
                                   image->GetImageTag()));
    } else {
        // Handed over by the derived source.
        owned.reset(const_cast<CImageData*>(image));
    }
    m_inner->AddImage(std::move(owned));
}

CImageData* CImageSourceAdapter::GetImage()
{
    std::unique_ptr<CImageData> image = m_inner->TakeImage();
    if (!image)
        return nullptr;
    int code = 0;
    std::unique_ptr<CImageData> converted(
        VT_ConvertImageDataWithErrorCode(image.get(), m_inner->colourChannelUsage.load(), &code));
    if (converted)
        return converted.release();
    if (code != 0)
        return nullptr;  // unusable: dropped rather than passed on unconverted
    return image.release();
}

void CImageSourceAdapter::StartFetching()
{
    m_inner->StartFetching();
}

void CImageSourceAdapter::StopFetching()
{
    m_inner->StopFetching();
}

bool CImageSourceAdapter::HasImage(int imageId) const
{
    return m_inner->HasImage(imageId);
}

bool CImageSourceAdapter::SetNextImageToReturn(int imageId, bool keepInBuffer)
{
    return m_inner->SetNextImageToReturn(imageId, keepInBuffer);
}

int CImageSourceAdapter::GetImageCount() const
{
    return m_inner->imageCount.load();
}

bool CImageSourceAdapter::IsBufferEmpty() const
{
    return m_inner->IsBufferEmpty();
}

void CImageSourceAdapter::ClearBuffer()
{
    m_inner->ClearBuffer();
}

void CImageSourceAdapter::SetMaxImageCount(int count)
{
    m_inner->SetMaxImageCount(count);
}

int CImageSourceAdapter::GetMaxImageCount() const
{
    return static_cast<int>(m_inner->maxImageCount.load());
}

void CImageSourceAdapter::SetBufferOverflowProtectionMode(BufferOverflowProtectionMode mode)
{
    m_inner->overflowMode.store(mode);
}

BufferOverflowProtectionMode CImageSourceAdapter::GetBufferOverflowProtectionMode() const
{
    return m_inner->overflowMode.load();
}

void CImageSourceAdapter::SetColourChannelUsageType(ColourChannelUsageType type)
{
    m_inner->colourChannelUsage.store(type);
}

ColourChannelUsageType CImageSourceAdapter::GetColourChannelUsageType() const
{
    return m_inner->colourChannelUsage.load();
}

void CImageSourceAdapter::SetErrorListener(CImageSourceErrorListener* listener)
{
    m_inner->errorListener.store(listener);
}

CImageSourceErrorListener* CImageSourceAdapter::GetErrorListener() const
{
    return m_inner->errorListener.load();
}

}  // namespace basic_structures
}  // namespace veltrosan
