#pragma once

#include "ostrune/ImageTag.h"
#include "ostrune/VTRect.h"

enum VideoFrameQuality : int {
    VFQ_HIGH = 0,
    VFQ_LOW = 1,
    VFQ_UNKNOWN = 2,
};

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Tag of a frame from a video stream, possibly cropped from a larger frame.
class VT_API CVideoFrameTag : public CImageTag {
public:
    // cropRegion may be null; the tag keeps its own copy.
    CVideoFrameTag(VideoFrameQuality quality, bool isCropped, const CRect* cropRegion, int originalWidth,
                   int originalHeight);
    ~CVideoFrameTag() override;
    CVideoFrameTag(const CVideoFrameTag&) = delete;
    CVideoFrameTag& operator=(const CVideoFrameTag&) = delete;

    ImageTagType GetType() const override { return ITT_VIDEO_FRAME; }
    // Copies the five values and the image id; the capture distance mode is not copied.
    CImageTag* Clone() const override;

    VideoFrameQuality GetVideoFrameQuality() const { return m_quality; }
    bool IsCropped() const { return m_isCropped; }
    const CRect* GetCropRegion() const { return m_cropRegion; }
    int GetOriginalWidth() const { return m_originalWidth; }
    int GetOriginalHeight() const { return m_originalHeight; }

private:
    VideoFrameQuality m_quality;
    bool m_isCropped;
    CRect* m_cropRegion;
    int m_originalWidth;
    int m_originalHeight;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
