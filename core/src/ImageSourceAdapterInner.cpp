#include "ImageSourceAdapterInner.h"

#include <algorithm>

namespace veltrosan {
namespace basic_structures {

bool CImageSourceAdapterInner::HasId(const ImagePtr& image, int imageId)
{
    // Images without a tag have no id; -1 is no id.
    return imageId != -1 && image && image->GetImageTag() && image->GetImageTag()->GetImageId() == imageId;
}

void CImageSourceAdapterInner::WakeProducers()
{
    // Taking the lock orders the wake-up after any producer's test of the
    // buffer, so none can miss it and wait forever.
    { std::lock_guard<std::mutex> guard(m_lock); }
    m_roomAvailable.notify_all();
}

void CImageSourceAdapterInner::AddImage(ImagePtr image)
{
    if (!image || maxImageCount.load() == 0 || !m_fetching.load())
        return;  // the image is destroyed
    std::unique_lock<std::mutex> lock(m_lock);
    const uint64_t size = m_buffer.size();
    const uint64_t maximum = maxImageCount.load();
    if (size > maximum)
        return;
    if (size < maximum) {
        m_buffer.push_back(std::move(image));
        UpdateCount();
        return;
    }
    if (overflowMode.load() == BOPM_WAIT_FOR_ROOM) {
        for (;;) {
            if (m_buffer.size() < maxImageCount.load()) {
                if (m_fetching.load()) {
                    m_buffer.push_back(std::move(image));
                    UpdateCount();
                }
                return;
            }
            if (!m_fetching.load())
                return;
            m_roomAvailable.wait(lock);
        }
    }
    // Drop the oldest, sparing the image kept for the next GetImage.
    if (m_keptImageId != -1 && HasId(m_buffer.front(), m_keptImageId)) {
        if (m_buffer.size() == 1)
            return;
        std::swap(m_buffer[0], m_buffer[1]);
    }
    m_buffer.pop_front();
    m_buffer.push_back(std::move(image));
    UpdateCount();
}

CImageSourceAdapterInner::ImagePtr CImageSourceAdapterInner::TakeImage()
{
    ImagePtr image;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_buffer.empty())
            return nullptr;
        image = std::move(m_buffer.front());
        m_buffer.pop_front();
        m_keptImageId = -1;
        UpdateCount();
    }
    if (overflowMode.load() == BOPM_WAIT_FOR_ROOM)
        m_roomAvailable.notify_all();
    return image;
}

bool CImageSourceAdapterInner::HasImage(int imageId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_buffer.begin(), m_buffer.end(), [imageId](const ImagePtr& image) { return HasId(image, imageId); });
}

bool CImageSourceAdapterInner::SetNextImageToReturn(int imageId, bool keepInBuffer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = std::find_if(m_buffer.begin(), m_buffer.end(),
                              [imageId](const ImagePtr& image) { return HasId(image, imageId); });
    if (found == m_buffer.end())
        return false;
    if (keepInBuffer)
        m_keptImageId = imageId;
    std::rotate(m_buffer.begin(), found, found + 1);
    return true;
}

bool CImageSourceAdapterInner::IsBufferEmpty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_buffer.empty();
}

void CImageSourceAdapterInner::ClearBuffer()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_buffer.clear();
        UpdateCount();
    }
    m_roomAvailable.notify_all();
}

void CImageSourceAdapterInner::SetMaxImageCount(int count)
{
    if (count < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const uint64_t maximum = static_cast<uint64_t>(count);
        if (maximum < m_buffer.size())
            m_buffer.erase(m_buffer.begin() + static_cast<std::ptrdiff_t>(maximum), m_buffer.end());
        maxImageCount.store(maximum);
        UpdateCount();
    }
    m_roomAvailable.notify_all();
}

void CImageSourceAdapterInner::StopFetching()
{
    m_fetching.store(false);
    WakeProducers();
}

}  // namespace basic_structures
}  // namespace veltrosan
