/*
 * Tests the working line's distance from the zone's reference point and, for a line beyond the
 * limit, looks for a quiet line to replace it.
 */
#include "localization/PixBoundDetector_MaxiCode.h"

#include <cmath>

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

void PixBoundDetector_MaxiCode::LimitMaxExtendDistance()
{
    PixBoundDetector::LimitMaxExtendDistance();
}

bool PixBoundDetector_MaxiCode::CheckWhetherExtendTooFar()
{
    if (!m_extendLimited || !m_zone)
        return false;
    // The reference point is the MaxiCode record's first point (its centre).
    return std::fabs(m_workLine.CalcDistanceToPoint(m_zone->maxiCodeInfo.point1)) > m_maxiCodeExtend;
}

void PixBoundDetector_MaxiCode::HandleBoundLineThatExtendTooFar(bool& done)
{
    // The search works on a copy, so m_current keeps its line when no quiet one is found. A found
    // line has new vertices and is measured again before it is stored.
    BoundLineInfo copy = m_current;
    if (FindBestBoundLineBetweenTwoLine(m_givenLine, copy, m_darkMarks)) {
        LinePositionStatus status = LPS_ON_BOUNDARY;
        int tilt = 0;
        CalculateLineInfoRelatedToBoundary(copy, m_direction, m_countRuns, status, tilt, m_farDistance, m_darkMarks);
        UpdateBoundLineResult(copy);
    } else {
        m_replaceByBest = true;
    }
    done = true;
}

}  // namespace kjq
}  // namespace veltrosan
