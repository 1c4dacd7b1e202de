#pragma once

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {

// A candidate region found by predetection: a quadrilateral in the pixel
// coordinates of the image that was searched.
class VT_API VT_RegionOfInterest : public VT_Quad {
public:
    VT_RegionOfInterest() = default;
    explicit VT_RegionOfInterest(const VTPoint_<int>* fourPoints) : VT_Quad(fourPoints) {}
    ~VT_RegionOfInterest() override = default;

    // Gray level suggested for binarising the region, -1 when unknown.
    int thresholdHint = -1;
    // The region stands for the whole processing region (set by extensions).
    bool coversWholeImage = false;
};

}  // namespace veltrosan
