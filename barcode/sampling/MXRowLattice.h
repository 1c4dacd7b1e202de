#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// The module rows of a hexagon grid have no flat interior: their tips
// interlock, so rows taken one by one by brightness wander by a third of a
// pitch and more. The vertical grey steps between pixel rows still repeat
// with the row pitch, whatever the data; their strongest period in
// [minPitch, maxPitch] and its phase give one lattice for all rows.
struct MXRowLattice {
    double offset = 0.0;  // the first row boundary
    double pitch = 0.0;

    // steps[y] is the step from pixel row y to y + 1. False when the profile
    // is too short or flat for a period.
    bool fit(const std::vector<long long>& steps, float minPitch, float maxPitch);

    // count row centres, the first the one nearest start: each a mark
    // within a sixth of a pitch of its lattice position, else that position.
    std::vector<int> centres(const std::vector<int>& marks, double start, int count) const;
};

}  // namespace kjq
}  // namespace veltrosan
