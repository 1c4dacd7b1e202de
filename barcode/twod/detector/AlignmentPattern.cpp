/*
 * Holds the estimated centre and module size of a QR alignment pattern and merges repeated
 * sightings by averaging. The merge functions are const and return a new pattern.
 */
#include "twod/detector/AlignmentPattern.h"

#include "twod/detector/FinderPattern.h"

namespace zxing {
namespace qrcode {

AlignmentPattern::AlignmentPattern(float x, float y, float estimatedModuleSize)
    : ResultPoint(x, y, false), m_estimatedModuleSize(estimatedModuleSize),
      m_ringPoints(veltrosan::MakeRef<AlignPatternRingPoints>())
{
}

// Both arrays must hold two values; the first pair also serves as the pattern's own position.
AlignmentPattern::AlignmentPattern(const float* xs, const float* ys, float estimatedModuleSize)
    : ResultPoint(xs[0], ys[0], false), m_estimatedModuleSize(estimatedModuleSize),
      m_ringPoints(veltrosan::MakeRef<AlignPatternRingPoints>())
{
    m_points[0] = ResultPoint(xs[0], ys[0], true);
    m_points[1] = ResultPoint(xs[1], ys[1], true);
}

bool AlignmentPattern::aboutEquals(float moduleSize, float i, float j) const
{
    return PatternAboutEquals(getX(), getY(), m_estimatedModuleSize, moduleSize, i, j);
}

veltrosan::VTRef<AlignmentPattern> AlignmentPattern::combineEstimate(float i, float j, float newModuleSize) const
{
    // Here i is the vertical and j the horizontal coordinate. Each merge gives the newest sighting
    // half the weight: 10, 12, 14 yields 11, then 12.5. The result starts with unmeasured ring
    // points.
    return veltrosan::MakeRef<AlignmentPattern>((getX() + j) / 2.0f, (getY() + i) / 2.0f,
                                                (m_estimatedModuleSize + newModuleSize) / 2.0f);
}

veltrosan::VTRef<AlignmentPattern> AlignmentPattern::combineEstimate(const float* is, const float* js,
                                                                     float newModuleSize) const
{
    const float xs[2] = {(m_points[0].getX() + js[0]) / 2.0f, (m_points[1].getX() + js[1]) / 2.0f};
    const float ys[2] = {(m_points[0].getY() + is[0]) / 2.0f, (m_points[1].getY() + is[1]) / 2.0f};
    auto combined = veltrosan::MakeRef<AlignmentPattern>(xs, ys, (newModuleSize + m_estimatedModuleSize) / 2.0f);
    // The reference is shared, so a later change to the ring points shows in both patterns.
    combined->m_ringPoints = m_ringPoints;
    return combined;
}

}  // namespace qrcode
}  // namespace zxing
