#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// One line that meets an end of a main line roughly at a right angle.
struct NearbyLinePropety {
    // -1 none; -2 - id names a line the broken-side search found.
    int lineId = -1;
    bool startTouches = false;  // the neighbour's start is the end nearer the main line
    bool exactTouch = false;    // that end coincides with the main line's end
    // 0 within 10 degrees of perpendicular, 1 within 20, 2 within 45.
    std::uint8_t perpendicularGrade = 0;
};

}  // namespace kjq
}  // namespace veltrosan
