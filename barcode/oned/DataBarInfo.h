#pragma once

#include <cstdint>

#include "api/KJQ_CodeAreaDetails.h"

namespace veltrosan {
namespace kjq {

// DataBar state of a one-dimensional decoder; the caller sets a counter
// before decoding and copies the whole record out afterwards.
struct DataBarInfo {
    std::uint8_t leadFlags[5] = {0, 0, 0, 0, 0};
    DataBarFindPattern patternA;
    std::uint8_t byteA = 0;
    DataBarFindPattern patternB;
    std::uint8_t byteB = 0;
    int indexA = -1;
    DataBarRow groups[11];  // one per symbol row
    std::uint8_t byteC = 0;  // group count
    int bestGroupScore = 0;
    int groupIndex = -1;
    float auxValue = -1.0f;
    std::uint8_t tailFlags[4] = {0, 0, 0, 0};
};

}  // namespace kjq
}  // namespace veltrosan
