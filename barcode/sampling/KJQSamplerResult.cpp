/*
 * Builds sampler results from location data or from a finished bit grid, and swaps in new corner
 * points once their number has been checked.
 */
#include "sampling/KJQSamplerResult.h"

namespace veltrosan {
namespace kjq {

KJQSamplerResult::KJQSamplerResult(const ResultPointList& points, VTRef<VTMatrix> transform, float moduleSize,
                                   int width, int height, bool allowOutside)
    : allowOutside(allowOutside), points(points), transform(std::move(transform)), moduleSize(moduleSize),
      width(width), height(height)
{
}

KJQSamplerResult::KJQSamplerResult(VTRef<zxing::BitMatrix> bits, VTArrayRef<VTRef<zxing::ResultPoint>> points)
    : bits(std::move(bits))
{
    for (int i = 0; i < points.size(); ++i)
        this->points.push_back(points[i]);
    const ResultPointList& p = this->points;
    if (p.size() == 4 && p[0] && p[1] && p[2] && p[3]) {
        using zxing::ResultPoint;
        // The width averages the top and bottom edges, the height the left and right ones. Corners
        // (0, 0), (40, 0), (42, 20), (0, 20) give width 41 and height 20.
        width = static_cast<int>(0.5f * (ResultPoint::distance(*p[0], *p[1]) + ResultPoint::distance(*p[2], *p[3])));
        height = static_cast<int>(0.5f * (ResultPoint::distance(*p[3], *p[0]) + ResultPoint::distance(*p[1], *p[2])));
    }
}

bool KJQSamplerResult::setPoints(const ResultPointList& value)
{
    if (value.size() < 4)
        return false;
    points.assign(value.begin(), value.begin() + 4);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
