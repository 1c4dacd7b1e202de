/*
 * Blends two weighted scores, rounding each part on its own, and caps the sum at 100.
 */
#include "twod/common/GetFinalScore.h"

#include <algorithm>
#include <cmath>

namespace zxing {

int GetFinalScore(float p, float s, float w, float /*w2*/, float r, float /*x*/)
{
    // With p = 90, s = 60, w = 0.5 and r = 60, w rises to 0.75 and the score is 68 + 15 = 83.
    if (p / r > 1.0f)
        w = std::min(1.0f, w * p / r);
    int score = static_cast<int>(w * p + 0.5f) + static_cast<int>(std::fabs(1.0f - w) * s + 0.5f);
    return std::min(score, 100);
}

}  // namespace zxing
