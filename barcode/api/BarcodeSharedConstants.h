#pragma once

// Constants every source of the barcode library that includes this header
// gets its own copy of.

#include <climits>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// Characters that look the same when mirrored left to right.
constexpr char LeftRightSymmetricalChars[] = "AHIMOTUVWXY";

namespace kjq {

// Marks "no point"; no pixel or module coordinate can take this value.
const VTPoint_<int> INVALID_POINT(INT_MIN, INT_MIN);

}  // namespace kjq
}  // namespace veltrosan
