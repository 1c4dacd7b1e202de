#pragma once

#include <utility>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/ResultPoint.h"
#include "twod/detector/FinderPatternRingPoints.h"

namespace zxing {
namespace qrcode {

// A located finder pattern: its primary centre plus up to three candidate
// centres measured in different ways, so a sampler can try other grids.
class FinderPattern : public ResultPoint {
public:
    using ModuleSizes = std::pair<float, float>;
    using RingPointsList = std::vector<veltrosan::VTRef<FinderPatternRingPoints>>;

    FinderPattern(float x, float y, const ModuleSizes& moduleSizes, int idx, bool originFlag);
    FinderPattern(float x, float y, const ModuleSizes& moduleSizes, int count, int idx);
    // Candidate centres k = 0..2: whole crossing, inner span, dark core.
    FinderPattern(const float* xs, const float* ys, const ModuleSizes& moduleSizes);
    ~FinderPattern() override = default;

    int getCount() const { return m_count; }
    int getIdx() const { return m_idx; }
    bool getOriginFlag() const { return m_originFlag; }
    float getEstimatedModuleSize() const { return m_estimatedModuleSize; }
    const ModuleSizes& getModuleSizes() const { return m_moduleSizes; }
    // Candidate centre k; (-1, -1) when it was not measured.
    const ResultPoint& getPoint(int k) const { return m_points[k]; }

    RingPointsList& horizontalRingPoints() { return m_horizontalRingPoints; }
    RingPointsList& verticalRingPoints() { return m_verticalRingPoints; }
    const RingPointsList& horizontalRingPoints() const { return m_horizontalRingPoints; }
    const RingPointsList& verticalRingPoints() const { return m_verticalRingPoints; }

    // Whether (j, i) = (x, y) with this module size is the same pattern.
    bool aboutEquals(float moduleSize, float i, float j) const;

private:
    float m_estimatedModuleSize = 0.0f;
    int m_count = 1;
    bool m_originFlag = false;
    int m_idx = -1;
    ModuleSizes m_moduleSizes{0.0f, 0.0f};
    ResultPoint m_points[3] = {ResultPoint(-1.0f, -1.0f, true), ResultPoint(-1.0f, -1.0f, true),
                               ResultPoint(-1.0f, -1.0f, true)};
    RingPointsList m_horizontalRingPoints;
    RingPointsList m_verticalRingPoints;
};

// Shared by finder and alignment patterns: the position lies within one
// module size and the size differs by at most 1 pixel or by the stored size.
bool PatternAboutEquals(float x, float y, float estimatedModuleSize, float moduleSize, float i, float j);

}  // namespace qrcode
}  // namespace zxing
