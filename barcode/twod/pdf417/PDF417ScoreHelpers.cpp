#include "twod/pdf417/PDF417ScoreHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace zxing {
namespace pdf417 {

int PDF417ScoreHelpers::CalculateMatchScore(int moduleWidth, const std::vector<int>& widths, int count,
                                            const std::vector<int>& reference, int tolerance)
{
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
    long long score = 100 - deviation * 100 / (static_cast<long long>(moduleWidth) * count);
    return static_cast<int>(std::max(0LL, std::min(100LL, score)));
}

int PDF417ScoreHelpers::CalCodeWordScoreByMultiRows(int sum, int rows)
{
    if (rows <= 0)
        return 0;
    if (rows == 1)
        return sum / 3;
    return sum / rows;
}

int PDF417ScoreHelpers::CalOneDorPDF417ScoreByCodeWordScore(const std::vector<int>& scores, float weight)
{
    if (scores.empty())
        return 0;
    long long sum = 0;
    int minimum = scores[0];
    for (int s : scores) {
        sum += s;
        minimum = std::min(minimum, s);
    }
    int mean = static_cast<int>(sum / static_cast<long long>(scores.size()));
    return static_cast<int>(static_cast<float>(mean) * (1 - weight) + static_cast<float>(minimum) * weight);
}

int PDF417ScoreHelpers::CalFinalScoreByCheckDigit(int base, int weight, int factor, int divisor)
{
    if (divisor == 0)
        return base;
    return static_cast<int>((static_cast<float>(weight) * static_cast<float>(factor) / static_cast<float>(divisor) + 1) *
                            static_cast<float>(base));
}

}  // namespace pdf417
}  // namespace zxing
