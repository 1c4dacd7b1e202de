#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// Three finder patterns of one QR code: cornerIndex is the top-left one.
// legType 0: both legs from the corner are alike; 1: the leg to firstIndex
// is the shorter one; -1: it is the longer one.
struct QRCodeThreePatternsIndex {
    std::int32_t firstIndex = -1;
    std::int32_t cornerIndex = -1;
    std::int32_t secondIndex = -1;
    std::int32_t legType = 0;
};

}  // namespace kjq
}  // namespace veltrosan
