#pragma once

#include <atomic>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// Per-image entry of the data cache; the processing graph derives its phase
// cache from it.
class VT_API SourceImageCacheBase : public VTObjectBase {
public:
    explicit SourceImageCacheBase(VTRef<VTSourceImageObject> sourceImage = nullptr)
        : m_sourceImage(std::move(sourceImage))
    {
    }
    ~SourceImageCacheBase() override = default;

    virtual bool IsSourceImageCache() const = 0;

    const VTRef<VTSourceImageObject>& GetSourceImage() const { return m_sourceImage; }
    void SetSourceImage(const VTRef<VTSourceImageObject>& sourceImage) { m_sourceImage = sourceImage; }
    // Set when the graph has finished the image.
    bool IsCompleted() const { return m_completed.load(); }
    void SetCompleted(bool completed = true) { m_completed.store(completed); }

protected:
    VTRef<VTSourceImageObject> m_sourceImage;
    std::atomic<bool> m_completed{false};
};

}  // namespace veltrosan
