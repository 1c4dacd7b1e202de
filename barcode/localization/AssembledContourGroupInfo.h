#pragma once

#include <vector>

#include "localization/IdAndDistanceAndDirection.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// A group of bar blocks grown from one seed block across the bars. The
// caller presets the bounds; the contour assembly fills the rest.
struct AssembledContourGroupInfo {
    // In order across the code: seed, first side at the back, second side
    // at the front.
    std::vector<int> blockIds;
    // Main pass only: one entry per block, distance from mainLine.
    std::vector<IdAndDistanceAndDirection> positions;
    bool hasPdf417EndBlock = false;
    int againstCount = 0;  // PDF417 end blocks facing away from the first search angle
    int alongCount = 0;
    VT_LineSegmentEnhanced mainLine;
    float minBarLength = -1.0f;
    float maxBarLength = -1.0f;
    float presetBarWidth = -1.0f;  // postal mode
    int presetAngle = -1;          // degrees
};

}  // namespace kjq
}  // namespace veltrosan
