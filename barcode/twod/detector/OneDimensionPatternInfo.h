#pragma once

#include <cstdint>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/detector/FinderPatternRingPoints.h"

namespace zxing {
namespace qrcode {

// What the probe lines of one axis measured of a finder pattern. Centres are
// coordinates along the scan axis: [0] whole crossing, [1] inner span,
// [2] dark core (-1 when not measured). A copy shares the ring points.
struct OneDimensionPatternInfo {
    OneDimensionPatternInfo() { Init(); }

    // Clears the measurement and appends one placeholder ring-points record.
    void Init();

    float score = 0.0f;
    float centres[3] = {0.0f, 0.0f, 0.0f};
    int centreCounts[3] = {0, 0, 0};
    float moduleSize = 0.0f;
    // 5: dark-light-dark-light-dark crossing, 3: dark-light-dark, 0: empty.
    std::uint8_t kind = 0;
    std::vector<veltrosan::VTRef<FinderPatternRingPoints>> ringPoints;
};

// Smallest module size first.
bool CmpByOneDimensionPatternInfoModuleSize(const OneDimensionPatternInfo& a, const OneDimensionPatternInfo& b);

}  // namespace qrcode
}  // namespace zxing
