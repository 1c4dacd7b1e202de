#pragma once

#include <vector>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// An extreme line of a point list (its smallest or largest x or y): its
// value and the range of the other coordinate on it, each end at the first
// point that reaches it.
struct PointLineExtreme {
    int value = 0;
    int lo = 0;
    int hi = 0;
    int loIdx = -1;
    int hiIdx = -1;
};

// The extreme lines of a point list and the first points of its smallest
// x + y, smallest y - x, largest x + y and largest y - x (for points inside
// an image, the first ones nearest its corners, clockwise from the top left).
struct PointSetExtremes {
    PointLineExtreme minX;
    PointLineExtreme minY;
    PointLineExtreme maxX;
    PointLineExtreme maxY;
    int cornerIdx[4] = {-1, -1, -1, -1};
};

// The extremes of a list of at least one point. Long lists go through
// AVX2 where the processor has it, with the same results.
PointSetExtremes FindPointSetExtremes(const std::vector<VTPoint_<int>>& points);

}  // namespace veltrosan
