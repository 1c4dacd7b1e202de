#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// The share of dark (255) pixels along line in a binary image, sampling
// every pixel, or every length / 64-th from 128 pixels on; pixels off the
// image count as light.
VT_API float CalcLineBlackRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line);

}  // namespace kjq
}  // namespace veltrosan
