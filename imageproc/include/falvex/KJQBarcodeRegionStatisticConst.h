#pragma once

#include <cstdint>

namespace veltrosan {

// Constants shared by the colour spatial index and the block-statistics
// locator; no state.
class KJQBarcodeRegionStatisticConst {
public:
    // The match bit of each colour index in a block record (at most eight
    // colours).
    static constexpr uint8_t Stats_IndexBlockMask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
};

}  // namespace veltrosan
