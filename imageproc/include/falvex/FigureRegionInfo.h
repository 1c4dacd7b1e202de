#pragma once

#include <vector>

#include "ostrune/VTPoint.h"
#include "ostrune/VTQuad.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One region of a mask image: its outer contour and bounding box.
struct FigureRegionInfo {
    std::vector<VTPoint_<int>> points;
    VTRect_<int> boundingRect;
    VTRef<VT_Quad> quad;
};

}  // namespace veltrosan
