#pragma once

#include <vector>

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {

class VTMatrix;

// Helpers on segments: a clipped line fit and clipped drawing.
class VT_API VTLineSegmentAlgorithm {
public:
    // seg becomes the line fitted to the points (Welsch distance) clipped to
    // [0, width-1] x [0, height-1]; unchanged for fewer than two points.
    static void FitLine(VT_LineSegmentEnhanced& seg, const std::vector<VTPoint_<int>>& points, int width, int height);
    // seg becomes the line (vx, vy, x0, y0) of a fit clipped as FitLine clips it.
    static void ClipLine(VT_LineSegmentEnhanced& seg, const double line[4], int width, int height);
    static void Draw(const VT_LineSegmentEnhanced& seg, VTMatrix* image);

private:
    VTLineSegmentAlgorithm() = default;
};

}  // namespace veltrosan
