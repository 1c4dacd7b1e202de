#include "falvex/TargetRoiObject.h"

#include "falvex/RegionCropGeometry.h"

namespace veltrosan {

TargetRoiObject::TargetRoiObject(VTRef<VTSourceImageObject> sourceImage, const VT_Quad& quad)
{
    // The source goes in first so that the region gets its hash id.
    SetSourceImageObject(sourceImage);
    InitVTRegionObject(ROET_TARGET_ROI, sourceImage ? sourceImage->GetImage() : nullptr, quad);
}

TargetRoiObject::~TargetRoiObject() = default;

bool TargetRoiObject::GetCropROITransMat(VTImageData* transform, int& width, int& height)
{
    return CalcRegionCropTransMat(*this, transform, width, height);
}

}  // namespace veltrosan
