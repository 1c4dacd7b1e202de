#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// Six consecutive runs of a scanned row that a linear code is matched
// against; the widths stay in the row scanner's ring of eight.
struct OneDBaseLineSegmentsInfo {
    int* runWidths = nullptr;
    int windowWidth = 0;  // sum of the six widths
    std::uint8_t firstRunIndex = 0;
    int startX = 0;  // column of the first pixel of the first run
    int row = 0;
    std::uint8_t firstRunColour = 255;  // 255 bar, 0 space; the runs alternate
    bool checkExtensionRatios = false;
};

}  // namespace kjq
}  // namespace veltrosan
