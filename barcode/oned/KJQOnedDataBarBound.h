#pragma once

namespace veltrosan {
namespace kjq {

// How a DataBar code area's top edge is tilted: the turn (degrees) that
// straightens a probe along it, and whether the code reads upside down.
struct DataBarBoundTilt {
    int turn = 0;
    bool upsideDown = false;
};

// From the angle (0 .. 359 degrees) of the code area's first border line.
DataBarBoundTilt DataBarBoundTiltOf(int angle);

}  // namespace kjq
}  // namespace veltrosan
