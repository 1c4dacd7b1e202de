#include "falvex/TargetRoiObject.h"

namespace veltrosan {

TargetRoiObject::TargetRoiObject(VTRef<VTSourceImageObject> sourceImage, const VT_Quad& quad)
{
    // The source goes in first so that the region gets its hash id.
    SetSourceImageObject(sourceImage);
    InitVTRegionObject(ROET_TARGET_ROI, sourceImage ? sourceImage->GetImage() : nullptr, quad);
}

TargetRoiObject::~TargetRoiObject() = default;

}  // namespace veltrosan
