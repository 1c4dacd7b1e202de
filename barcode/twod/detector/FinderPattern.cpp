/*
 * Builds finder patterns from one centre or from three candidate centres, and decides whether a
 * new sighting matches a stored pattern.
 */
#include "twod/detector/FinderPattern.h"

#include <cmath>

namespace zxing {
namespace qrcode {

bool PatternAboutEquals(float x, float y, float estimatedModuleSize, float moduleSize, float i, float j)
{
    // i is compared with y and j with x. For a stored size of 4, a new size of 8 still matches and
    // 9 does not.
    if (std::fabs(i - y) > moduleSize || std::fabs(j - x) > moduleSize)
        return false;
    float d = std::fabs(moduleSize - estimatedModuleSize);
    return d <= 1.0f || d <= estimatedModuleSize;
}

FinderPattern::FinderPattern(float x, float y, const ModuleSizes& moduleSizes, int idx, bool originFlag)
    : ResultPoint(x, y, false), m_estimatedModuleSize((moduleSizes.first + moduleSizes.second) / 2.0f), m_count(1),
      m_originFlag(originFlag), m_idx(idx), m_moduleSizes(moduleSizes)
{
    // The other two candidate centres keep their default of (-1, -1).
    m_points[0] = ResultPoint(x, y, true);
}

FinderPattern::FinderPattern(float x, float y, const ModuleSizes& moduleSizes, int count, int idx)
    : FinderPattern(x, y, moduleSizes, idx, true)
{
    // Set in the body because a delegating constructor takes no member initialisers, and the
    // delegate has already set 1.
    m_count = count;
}

FinderPattern::FinderPattern(const float* xs, const float* ys, const ModuleSizes& moduleSizes)
    : ResultPoint(xs[0], ys[0], false), m_estimatedModuleSize((moduleSizes.first + moduleSizes.second) / 2.0f),
      m_moduleSizes(moduleSizes)
{
    for (int k = 0; k < 3; ++k)
        m_points[k] = ResultPoint(xs[k], ys[k], true);
}

bool FinderPattern::aboutEquals(float moduleSize, float i, float j) const
{
    return PatternAboutEquals(getX(), getY(), m_estimatedModuleSize, moduleSize, i, j);
}

}  // namespace qrcode
}  // namespace zxing
