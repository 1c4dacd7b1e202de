#pragma once

#include <algorithm>
#include <cstdlib>

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// Probe lines count one run sample per pixel of their major axis: a length in
// runs times this is a length along the line.
inline float RunStepLength(const VT_LineSegmentEnhanced& line)
{
    const int steps = std::max(std::abs(line.endPoint.x - line.startPoint.x),
                               std::abs(line.endPoint.y - line.startPoint.y));
    return steps > 0 ? line.GetRealLength() / static_cast<float>(steps) : 1.0f;
}

}  // namespace kjq
}  // namespace veltrosan
