#pragma once

#include <vector>

#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// A rotated rectangle: centre, size and angle in degrees (OpenCV's conventions).
class VT_API VTRotatedRect {
public:
    VTRotatedRect();
    VTRotatedRect(const VTPoint_<float>& centre, float width, float height, float angle);
    // From four corners: centre by integer means, sides by the longer of each
    // pair of opposite edges; the corner points are not kept.
    VTRotatedRect(const VTPoint_<int>* corners, int angle);
    // The minimum-area rectangle of the points, with its corners.
    explicit VTRotatedRect(const std::vector<VTPoint_<int>>& points);

    VTRect_<int> boundingRect() const;

    float centerX;
    float centerY;
    float width;
    float height;
    float angle;
    VTPoint_<float> points[4];
};

}  // namespace veltrosan
