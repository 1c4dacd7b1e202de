/*
 * Derives a travel limit from the zone's sides and tests the working line against it.
 * LimitMaxExtendDistance has to run before the check, which reads the flag and the distance set
 * there.
 */
#include "localization/PixBoundDetector_1D.h"

#include <algorithm>

#include "api/KJQ_CodeArea.h"

namespace veltrosan {
namespace kjq {

void PixBoundDetector_1D::LimitMaxExtendDistance()
{
    PixBoundDetector::LimitMaxExtendDistance();
    m_extendLimited = m_oneDLongSide && m_zone && (m_zone->formatContainer.locatedType & LBF_ONED) != 0 &&
                      m_zone->locationMode != 4;
    if (!m_extendLimited)
        return;
    float b = m_extendLimit;
    VT_LineSegmentEnhanced* edges = m_zone->GetEdges();
    for (int k = 0; k < 4; ++k) {
        // A side the zone's owner marked as unused does not limit the travel.
        if (!m_zone->sideFlags[k])
            continue;
        // An edge with equal ends has no length yet and would pull the minimum to 0, so it is
        // rebuilt from the zone's vertices.
        if (edges[k].startPoint == edges[k].endPoint)
            edges[k].SetVertices(m_zone->GetVertex(k), m_zone->GetVertex((k + 1) % 4));
        b = std::min(b, edges[k].GetRealLength());
    }
    if (m_keepGivenLine) {
        m_step = 1;
        m_maxExtend = m_curExtend = 0.25f * b;
    } else {
        // A shortest side of 90 gives a maximum of about 60 and a current limit of about 20.
        m_maxExtend = 0.67f * b;
        m_curExtend = 0.67f * b / 3.0f;
    }
    // The check truncates the limit to whole pixels, so a value below 1 would reject any movement
    // at all.
    if (m_curExtend < 1.0f)
        m_curExtend = 2.0f;
}

bool PixBoundDetector_1D::CheckWhetherExtendTooFar()
{
    if (!m_oneDLongSide || !m_extendLimited)
        return false;
    if (m_zone && m_zone->formatContainer.locatedType == LBF_ONED && m_reference) {
        const VTPoint_<int>& mid = m_reference->CalcMiddlePointCoord();
        if (m_workLine.CalcPointPositionStatus(mid, 1) == 1 &&
            std::abs(m_workLine.CalcDistanceToPoint(mid)) > m_curExtend - 1.0f)
            return true;
    }
    return DistanceFromGivenLine() > static_cast<float>(static_cast<int>(m_curExtend));
}

void PixBoundDetector_1D::HandleBoundLineThatExtendTooFar(bool& done)
{
    FallBackToQuietLineOrFirstLine(done);
}

}  // namespace kjq
}  // namespace veltrosan
