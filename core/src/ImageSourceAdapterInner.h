#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "ostrune/BufferOverflowProtectionMode.h"
#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceErrorListener.h"

namespace veltrosan {
namespace basic_structures {

// The buffer, lock and settings behind CImageSourceAdapter.
class CImageSourceAdapterInner {
public:
    using ImagePtr = std::unique_ptr<CImageData>;

    ~CImageSourceAdapterInner() { ClearBuffer(); }

    void AddImage(ImagePtr image);
    ImagePtr TakeImage();
    bool HasImage(int imageId) const;
    bool SetNextImageToReturn(int imageId, bool keepInBuffer);
    bool IsBufferEmpty() const;
    void ClearBuffer();
    void SetMaxImageCount(int count);
    void StartFetching() { m_fetching.store(true); }
    void StopFetching();

    std::atomic<int> imageCount{0};
    std::atomic<BufferOverflowProtectionMode> overflowMode{BOPM_DROP_OLDEST};
    std::atomic<uint64_t> maxImageCount{1};
    std::atomic<ColourChannelUsageType> colourChannelUsage{CCUT_UNSET};
    std::atomic<CImageSourceErrorListener*> errorListener{nullptr};

private:
    static bool HasId(const ImagePtr& image, int imageId);
    void UpdateCount() { imageCount.store(static_cast<int>(m_buffer.size())); }
    void WakeProducers();

    std::deque<ImagePtr> m_buffer;  // oldest at the front
    mutable std::mutex m_lock;
    std::condition_variable m_roomAvailable;
    std::atomic<bool> m_fetching{false};
    int m_keptImageId = -1;
};

}  // namespace basic_structures
}  // namespace veltrosan
