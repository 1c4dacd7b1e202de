#pragma once

#include <climits>
#include <utility>

#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// Vertical extent of a character against the four guide lines of its font
// (0 top line, 1 mean line, 2 base line, 3 descender line).
enum VTCharRectType : int {
    CRT_TALL = 0,            // top line to base line
    CRT_SHORT = 1,           // mean line to base line
    CRT_DESCENDER = 2,       // mean line to descender line
    CRT_TALL_DESCENDER = 3,  // top line to descender line
    CRT_UNDECIDED = 4,
    CRT_SAME_AS_REFERENCE = 5,  // pair result only: both of one, still unknown type
    CRT_ON_BASE_LINE = 6,       // line mode: bottom on the base line, top unknown
};

// One character rectangle of a word-mode line; rect is the caller's.
struct VTCharRectInfoStruct {
    int relativeType = INT_MIN;  // from the neighbours; INT_MIN: not set
    VTCharRectType type = CRT_UNDECIDED;
    int topLineId = -1;
    int bottomLineId = -1;
    std::pair<bool, VTPoint_<int>> linePoints[4] = {};  // the rectangle's point on guide line k
    VTPoint_<int> topPoint;
    VTPoint_<int> bottomPoint;
    VTRect_<int>* rect = nullptr;
};

}  // namespace veltrosan
