#include "HeronArea.h"

#include <cmath>
#include <limits>

namespace veltrosan {
namespace heron {

int64_t TriangleArea(int64_t side1, int64_t side2, int64_t side3)
{
    const int64_t s = (side1 + side2 + side3) >> 1;
    const int64_t factors[4] = {s, s - side1, s - side2, s - side3};
    int64_t product = 1;
    bool exact = true;
    for (int64_t factor : factors) {
        if (exact && __builtin_mul_overflow(product, factor, &product))
            exact = false;
    }
    if (exact)
        return product <= 0 ? 0 : static_cast<int64_t>(std::sqrt(static_cast<double>(product)));
    long double wide = 1;
    for (int64_t factor : factors)
        wide *= static_cast<long double>(factor);
    return wide <= 0 ? 0 : static_cast<int64_t>(std::sqrt(wide));
}

int QuadrilateralArea(int64_t area1, int64_t area2, bool oneHoldsTheOther)
{
    const int64_t area = oneHoldsTheOther ? (area1 > area2 ? area1 - area2 : area2 - area1) : area1 + area2;
    constexpr int64_t kLargest = std::numeric_limits<int>::max();
    return static_cast<int>(area > kLargest ? kLargest : area);
}

}  // namespace heron
}  // namespace veltrosan
