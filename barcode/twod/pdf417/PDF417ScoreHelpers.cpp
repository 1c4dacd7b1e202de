/*
 * Scores how well measured element widths fit a pattern's module counts, from the summed deviation
 * relative to the ideal total.
 */
#include "twod/pdf417/PDF417ScoreHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace zxing {
namespace pdf417 {

int PDF417ScoreHelpers::CalculateMatchScore(int moduleWidth, const std::vector<int>& widths, int count,
                                            const std::vector<int>& reference, int tolerance)
{
    // Bad sizes score 0, which also keeps the division below from a zero divisor.
    if (moduleWidth <= 0 || count <= 0 || static_cast<int>(widths.size()) < count ||
        static_cast<int>(reference.size()) < count)
        return 0;
    int outside = 0;
    long long deviation = 0;
    for (int i = 0; i < count; ++i) {
        long long expected = static_cast<long long>(reference[static_cast<std::size_t>(i)]) * moduleWidth;
        long long d = std::llabs(widths[static_cast<std::size_t>(i)] - expected);
        // Half a module is what an element may deviate and still sample right.
        if (d * 2 > moduleWidth)
            ++outside;
        deviation += d;
    }
    if (outside > tolerance)
        return 0;
    // With moduleWidth 300, reference {2, 1} and widths {650, 300}, the deviation is 50 and the
    // score 100 - 5000 / 600 = 92.
    long long score = 100 - deviation * 100 / (static_cast<long long>(moduleWidth) * count);
    return static_cast<int>(std::max(0LL, std::min(100LL, score)));
}

}  // namespace pdf417
}  // namespace zxing
