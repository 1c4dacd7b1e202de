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
};

}  // namespace veltrosan
