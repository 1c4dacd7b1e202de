#pragma once

#include "falvex/VTSpatialIndexOfPolygons.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Where the contour assembly probes from on the current bar, and the block
// index it probes in.
struct AlignedPositionSpatialIndexInfo {
    enum Anchor : int {
        kMiddle = 0,       // middle of the bar's main line
        kFirstEnd = 1,     // its first end point
        kSecondEnd = 2,    // its second end point
    };

    int anchor = kMiddle;
    VTRef<VTSpatialIndexOfPolygons> index;
};

}  // namespace kjq
}  // namespace veltrosan
