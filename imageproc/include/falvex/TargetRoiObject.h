#pragma once

#include "ostrune/VTQuad.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// The region of a target ROI derived from a reference region.
class VT_API TargetRoiObject : public VTRegionObject {
public:
    TargetRoiObject(VTRef<VTSourceImageObject> sourceImage, const VT_Quad& quad);
    ~TargetRoiObject() override;

    // The crop of the region out of its source image's matrix.
    bool GetCropROITransMat(VTImageData* transform, int& width, int& height) override;
};

}  // namespace veltrosan
