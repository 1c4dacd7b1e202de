#pragma once

#include <vector>

#include "falvex/VTSortCompare.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {

// A measured string direction: angle in degrees modulo 180, weighted by size.
struct AngleRectSizeStruct {
    int angle = 0;
    int size = 0;
};

// Centre, start and end point of every candidate position.
struct CenterPointSetStruct {
    std::vector<VTPoint_<int>> centre;
    std::vector<VTPoint_<int>> start;
    std::vector<VTPoint_<int>> end;
};

struct fatherIdxCountUnit {
    int fatherIdx = 0;
    int count = 0;
};

}  // namespace veltrosan
