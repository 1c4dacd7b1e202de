/*
 * Implements a video frame tag that owns a private copy of its crop rectangle, or null when there
 * is none.
 */
#include "ostrune/VideoFrameTag.h"

namespace veltrosan {
namespace basic_structures {

CVideoFrameTag::CVideoFrameTag(VideoFrameQuality quality, bool isCropped, const CRect* cropRegion,
                               int originalWidth, int originalHeight)
    : m_quality(quality),
      m_isCropped(isCropped),
      m_cropRegion(cropRegion ? new CRect(*cropRegion) : nullptr),
      m_originalWidth(originalWidth),
      m_originalHeight(originalHeight)
{
}

CVideoFrameTag::~CVideoFrameTag()
{
    delete m_cropRegion;
}

CImageTag* CVideoFrameTag::Clone() const
{
    CVideoFrameTag* copy = new CVideoFrameTag(m_quality, m_isCropped, m_cropRegion, m_originalWidth, m_originalHeight);
    // The constructor takes no image id, so it is carried over here; the rectangle was already
    // duplicated by the constructor.
    copy->SetImageId(GetImageId());
    return copy;
}

}  // namespace basic_structures
}  // namespace veltrosan
