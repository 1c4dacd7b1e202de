/*
 * Wraps the source image of a region as a captured-result item, sharing the image by reference.
 */
#include "QVLRawImageResultItemImp.h"

#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {
namespace zkr {

QVLRawImageResultItemImp::QVLRawImageResultItemImp(VTRegionObject* wholeImageRegion)
{
    SetCCapturedResultItemPtr(static_cast<basic_structures::COriginalImageResultItem*>(this));
    // A null region, or one without a source image, leaves GetImageData returning null.
    if (wholeImageRegion && wholeImageRegion->GetSourceImageObject())
        m_image = wholeImageRegion->GetSourceImageObject()->GetImageRef();
}

QVLRawImageResultItemImp::~QVLRawImageResultItemImp() = default;

}  // namespace zkr
}  // namespace veltrosan
