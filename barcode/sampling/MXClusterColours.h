#pragma once

namespace veltrosan {
namespace kjq {

// The colours the location looks for at each cluster's points.
// Expected colour of each cluster point: 0 dark, 1 light.
const int kPointColour[6][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};

// The filtered pixel value of a colour.
inline int pixelValue(int colour) { return 255 - 255 * colour; }

}  // namespace kjq
}  // namespace veltrosan
