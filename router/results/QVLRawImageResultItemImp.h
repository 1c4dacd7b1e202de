#pragma once

#include "ostrune/OriginalImageResultItem.h"
#include "ostrune/QVLItemBase.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {
namespace zkr {

// The original-image item of a captured result; holds one reference to the
// source image.
class QVLRawImageResultItemImp : public basic_structures::COriginalImageResultItem,
                                 public basic_structures::QVLItemBase {
public:
    // wholeImageRegion: the region of the whole source image (may be null).
    explicit QVLRawImageResultItemImp(VTRegionObject* wholeImageRegion);
    ~QVLRawImageResultItemImp() override;

    CapturedResultItemType GetType() const override { return CRIT_ORIGINAL_IMAGE_RESULT; }
    // Always null: the original image derives from nothing.
    const basic_structures::CCapturedResultItem* GetReferenceItem() const override { return nullptr; }
    const basic_structures::CImageData* GetImageData() const override { return m_image.get(); }

private:
    VTRef<VTImageData> m_image;
};

}  // namespace zkr
}  // namespace veltrosan
