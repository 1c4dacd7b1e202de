/*
 * Scores sharpness by counting the borders between light and dark modules in the sampled grid,
 * scaling those counts to the result's size, and taking the measured edge contrast as a percentage
 * of that ideal.
 */
#include "sections/BarcodeResultClarity.h"

#include <algorithm>
#include <cstdlib>

namespace veltrosan {
namespace kjq {

int CalcBarcodeResultClarity(const zxing::Result& result)
{
    VTRef<zxing::BitMatrix> grid = result.getSamplingResult();
    if (!grid)
        return 0;
    const int w = static_cast<int>(grid->getWidth());
    const int h = static_cast<int>(grid->getHeight());
    if (w <= 0 || h <= 0)
        return 0;
    auto light = [&](int x, int y) { return grid->get(x, y) ? 0 : 1; };

    // Light-dark changes across the rows (a, the outer rows and columns
    // counting as bordered by dark) and along them (b).
    long long a = 0;
    for (int x = 0; x < w; ++x)
        a += light(x, 0) + light(x, h - 1);
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x < w; ++x)
            a += std::abs(light(x, y) - light(x, y + 1));
        a += light(0, y) + light(w - 1, y);
    }
    long long b = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x + 1 < w; ++x)
            b += std::abs(light(x, y) - light(x + 1, y));

    // Multiplying before dividing keeps precision in the integer arithmetic. One light module in a
    // 1 by 1 grid with a result width of 10 gives a = 2, b = 0 and d = 5100, so an edge total of
    // 2550 scores 50.
    const long long d = (a * result.getWidth() / w + b * result.getHeight() / h) * 255;
    if (d == 0)
        return 0;
    const double ratio = static_cast<double>(result.getEdgeContrastTotal()) / static_cast<double>(d) * 100.0;
    return std::min(100, static_cast<int>(ratio));
}

}  // namespace kjq
}  // namespace veltrosan
