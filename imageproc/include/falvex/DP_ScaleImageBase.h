#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// The scaling step of stages that shrink their image; holds no state.
class VT_API DP_ScaleImageBase {
public:
    // The same object below scale 2, else a copy resized by 1/scale.
    static VTRef<VTMatrix> ScalingImage(VTRef<VTMatrix>& image, int scale);
};

}  // namespace veltrosan
