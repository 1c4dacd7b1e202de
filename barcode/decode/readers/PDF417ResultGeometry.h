#pragma once

#include <vector>

#include "ostrune/VTPoint.h"
#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DetectorResult.h"

namespace veltrosan {
namespace kjq {

// Pixel extent of a detected stacked symbol (its bounding box).
struct PixelBox {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
};

// Where a decoded PDF417 symbol lies, from its detector points and bounding
// box: the four result corners (top-left, top-right, bottom-right,
// bottom-left), the symbol's size, the module width and which pattern sides
// were located.
struct PDF417ResultGeometry {
    VTPoint_<int> corners[4];
    int width = 0;
    int height = 0;
    int moduleSize = 0;
    bool leftLocated = true;
    bool rightLocated = true;
};

// The distance of points a and b truncated to whole pixels; 0 when either
// is absent.
int PointDistance(const std::vector<VTRef<zxing::ResultPoint>>& points, std::size_t a, std::size_t b);

// points are the detector's eight (absent ones null), all in one frame with
// box and the zone's x limits. A side that was not located is placed from
// the column count; the corners sit one codeword out from the box on the
// located sides, never beyond the limits.
PDF417ResultGeometry MeasurePDF417Symbol(const std::vector<VTRef<zxing::ResultPoint>>& points, const PixelBox& box,
                                         int minCodewordWidth, int maxCodewordWidth, int columns, int leftLimit,
                                         int rightLimit);

// The detector's point list of each detection result. The sampler drops
// candidates it cannot read, so the lists are matched to the results by
// place rather than by index when their counts differ. A list counts when it
// has at least pointCount points: eight from the full-size detector (outer and
// codeword-area corners), four from the micro one (its corners, clockwise).
std::vector<zxing::pdf417::PDF417DetectorResult::Points> PointsPerDetection(
    const zxing::pdf417::PDF417DetectorResult& detector,
    const std::vector<VTRef<zxing::pdf417::DetectionResult>>& detections, std::size_t pointCount = 8);

// A point of an image turned by 180 degrees in the unturned image of the
// same size.
inline VTPoint_<int> UnturnedPoint(int x, int y, int width, int height)
{
    return VTPoint_<int>(width - 1 - x, height - 1 - y);
}

}  // namespace kjq
}  // namespace veltrosan
