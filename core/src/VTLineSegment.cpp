/*
 * Swaps a segment's end points and tests whether either lies outside an image whose last valid
 * pixel is (width - 1, height - 1).
 */
#include "ostrune/VTLineSegment.h"

#include <utility>

namespace veltrosan {

void VT_LineSegment::SwapVertices()
{
    std::swap(startPoint, endPoint);
}

bool VT_LineSegment::IsOutOfBounds(int width, int height) const
{
    auto outside = [width, height](const VTPoint_<int>& p) {
        return p.x < 0 || p.x >= width || p.y < 0 || p.y >= height;
    };
    return outside(startPoint) || outside(endPoint);
}

}  // namespace veltrosan
