#pragma once

#include <memory>

#include "ostrune/BufferOverflowProtectionMode.h"
#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/ImageData.h"
#include "ostrune/ImageSourceErrorListener.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

class CImageSourceAdapterInner;

// Base of every image source: a bounded buffer of images that a derived
// source fills with AddImageToBuffer and the capture empties with GetImage.
// Images are returned in buffer order, front first, so the image chosen by
// SetNextImageToReturn is the next one returned.
class VT_API CImageSourceAdapter {
public:
    virtual ~CImageSourceAdapter();
    CImageSourceAdapter(const CImageSourceAdapter&) = delete;
    CImageSourceAdapter& operator=(const CImageSourceAdapter&) = delete;

    // Whether the derived source can still deliver images.
    virtual bool HasNextImageToFetch() const = 0;
    virtual void StartFetching();
    // Also releases producers waiting for room; they drop their image.
    virtual void StopFetching();
    // Takes the front image, converted for the colour channel usage; the
    // caller owns it. Null when the buffer is empty; an image that cannot be
    // converted (invalid buffer, depth without the asked form) is dropped and
    // null returned, so it never reaches the algorithms as if converted.
    virtual CImageData* GetImage();

    bool HasImage(int imageId) const;
    // Moves the buffered image with that tag id to the front; with
    // keepInBuffer it is also spared by BOPM_DROP_OLDEST until the next
    // GetImage. False when no buffered image has the id.
    bool SetNextImageToReturn(int imageId, bool keepInBuffer);
    int GetImageCount() const;
    bool IsBufferEmpty() const;
    void ClearBuffer();
    // Keeps the oldest count images. Negative counts are refused (ignored):
    // they would lift the limit and let BOPM_DROP_OLDEST grow without bound.
    void SetMaxImageCount(int count);
    int GetMaxImageCount() const;
    void SetBufferOverflowProtectionMode(BufferOverflowProtectionMode mode);
    BufferOverflowProtectionMode GetBufferOverflowProtectionMode() const;
    void SetColourChannelUsageType(ColourChannelUsageType type);
    ColourChannelUsageType GetColourChannelUsageType() const;
    void SetErrorListener(CImageSourceErrorListener* listener);

protected:
    CImageSourceAdapter();
    // copyImage false: the adapter owns image from now on (destroyed when it
    // is not buffered). copyImage true: the caller keeps image.
    void AddImageToBuffer(const CImageData* image, bool copyImage);
    CImageSourceErrorListener* GetErrorListener() const;

private:
    std::unique_ptr<CImageSourceAdapterInner> m_inner;
};

}  // namespace basic_structures
}  // namespace veltrosan
