#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {

// What the polygon index reads of a connected code block found by the
// barcode localisation.
struct CodeConnBlock {
    int contourIndex = -1;  // in the contour-info list, -1 for none
    VTPoint_<int> corners[4];
    VTPoint_<int> centre;
    bool firstEdgePairBound = false;  // bound edges p0-p1 / p2-p3, else p1-p2 / p3-p0
};

// Which point of a code block the polygon index registers.
enum RecordPtType : int {
    RPT_ALL_COVERED_BLOCKS = 0,
    RPT_CENTRE_POINT = 1,
    RPT_FIRST_BOUND_EDGE_MIDDLE = 2,
    RPT_SECOND_BOUND_EDGE_MIDDLE = 3,
};

}  // namespace veltrosan
