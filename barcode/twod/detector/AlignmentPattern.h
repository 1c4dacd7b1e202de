#pragma once

#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "twod/detector/AlignPatternRingPoints.h"

namespace zxing {
namespace qrcode {

// A located alignment pattern with two candidate centres: [0] the middle of
// the whole light-dark-light crossing, [1] the middle of the dark core.
// Blocks of its own size are kept per thread, as its points' are: every
// QR result holds some, dropped with the result.
class AlignmentPattern : public ResultPoint, public veltrosan::ThreadKeptAllocation<AlignmentPattern, 32> {
public:
    using veltrosan::ThreadKeptAllocation<AlignmentPattern, 32>::operator new;
    using veltrosan::ThreadKeptAllocation<AlignmentPattern, 32>::operator delete;

    AlignmentPattern(float x, float y, float estimatedModuleSize);
    AlignmentPattern(const float* xs, const float* ys, float estimatedModuleSize);
    ~AlignmentPattern() override = default;

    float getEstimatedModuleSize() const { return m_estimatedModuleSize; }
    const ResultPoint& getPoint(int k) const { return m_points[k]; }
    const veltrosan::VTRef<AlignPatternRingPoints>& getRingPoints() const { return m_ringPoints; }

    bool aboutEquals(float moduleSize, float i, float j) const;
    // The average of this pattern and a new sighting at (j, i) = (x, y).
    veltrosan::VTRef<AlignmentPattern> combineEstimate(float i, float j, float newModuleSize) const;
    // The same over both candidate centres; the result keeps this pattern's ring points.
    veltrosan::VTRef<AlignmentPattern> combineEstimate(const float* is, const float* js, float newModuleSize) const;

private:
    float m_estimatedModuleSize;
    ResultPoint m_points[2];
    veltrosan::VTRef<AlignPatternRingPoints> m_ringPoints;
};

}  // namespace qrcode
}  // namespace zxing
