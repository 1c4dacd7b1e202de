#pragma once

#include "ostrune/VTExport.h"

enum ImageTagType : int {
    ITT_FILE_IMAGE = 0,
    ITT_VIDEO_FRAME = 1,
};

enum ImageCaptureDistanceMode : int {
    ICDM_NEAR = 0,
    ICDM_FAR = 1,
};

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Where an image came from. Images never share tags: attaching one clones it.
class VT_API CImageTag {
public:
    CImageTag();
    virtual ~CImageTag();

    virtual ImageTagType GetType() const = 0;
    // A new tag owned by the caller.
    virtual CImageTag* Clone() const = 0;

    int GetImageId() const { return m_imageId; }
    void SetImageId(int imageId) { m_imageId = imageId; }
    ImageCaptureDistanceMode GetImageCaptureDistanceMode() const { return m_captureDistanceMode; }
    void SetImageCaptureDistanceMode(ImageCaptureDistanceMode mode) { m_captureDistanceMode = mode; }

protected:
    CImageTag(const CImageTag&) = default;
    CImageTag& operator=(const CImageTag&) = default;

private:
    int m_imageId;  // -1 when not set
    ImageCaptureDistanceMode m_captureDistanceMode;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
