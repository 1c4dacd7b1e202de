#pragma once

#include "ostrune/ImageData.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// Reference-counted owner of a CImageData, so an image can be shared.
class VT_API CImageDataWrapper : public VTObjectBase {
public:
    // Takes ownership of image (may be null).
    explicit CImageDataWrapper(basic_structures::CImageData* image = nullptr) : m_image(image) {}
    ~CImageDataWrapper() override;
    CImageDataWrapper(const CImageDataWrapper&) = delete;
    CImageDataWrapper& operator=(const CImageDataWrapper&) = delete;

    basic_structures::CImageData* GetImageData() const { return m_image; }
    // A new wrapper (no references yet) owning a full copy of the image.
    CImageDataWrapper* DeepCopy() const;

private:
    basic_structures::CImageData* m_image;
};

}  // namespace veltrosan
