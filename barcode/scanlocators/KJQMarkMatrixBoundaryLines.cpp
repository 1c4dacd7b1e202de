/*
 * Moves, filters and turns candidate boundary lines in whole pixels. One function shifts a stack
 * of lines together, one picks the points that agree best on a distance from a line, and one fans
 * a line out into slightly turned copies. They call none of each other and share no state; results
 * go back through the caller's vectors, changed in place or refilled.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "scanlocators/KJQMarkMatrixBoundDetector.h"

namespace veltrosan {
namespace kjq {

void TranslateLines(std::vector<LineSegmentInfos>& lines, int direction, int distance)
{
    if (lines.empty())
        return;
    // Only the first line is moved by direction. Its start point's real pixel shift is then
    // applied to the rest, so rounding hits them all alike and their spacing stays the same.
    const VTPoint_<int> before = lines[0].startPoint;
    lines[0].TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(direction), distance);
    const VTPoint_<int> shift(lines[0].startPoint.x - before.x, lines[0].startPoint.y - before.y);
    for (size_t i = 1; i < lines.size(); ++i) {
        LineSegmentInfos& line = lines[i];
        line.startPoint = VTPoint_<int>(line.startPoint.x + shift.x, line.startPoint.y + shift.y);
        line.endPoint = VTPoint_<int>(line.endPoint.x + shift.x, line.endPoint.y + shift.y);
        // A shift keeps length and angle; only the line equation changes.
        line.InitEnhanced(false, false, true);
    }
}

void FindPointsNearBounary(const std::vector<VTPoint_<int>>& points, const VT_LineSegmentEnhanced& line,
                           float maxDistance, std::vector<VTPoint_<int>>& nearPoints)
{
    struct Candidate {
        VTPoint_<int> point;
        float distance;
    };
    std::vector<Candidate> candidates;
    for (const VTPoint_<int>& p : points) {
        if (line.CalcPointPositionStatus(p, 1) != 1)
            continue;
        // The line equation's distance is signed.
        const float d = std::fabs(line.CalcDistanceToPoint(p));
        if (d < maxDistance)
            candidates.push_back({p, d});
    }
    nearPoints.clear();
    // Too few points to form a cluster: they are returned as they are, in input order.
    if (candidates.size() < 4) {
        for (const Candidate& c : candidates)
            nearPoints.push_back(c.point);
        return;
    }
    // Farthest first matters for ties: the strict comparison below keeps the earlier candidate, so
    // of equally large groups the farthest wins. With maxDistance 10 the band is 2; distances 9,
    // 8, 7.5 and 3 give 9 a group of three, and 3 is dropped.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
    const float band = 0.2f * maxDistance;
    size_t best = 0, bestSize = 0;
    for (size_t j = 0; j < candidates.size(); ++j) {
        size_t size = 0;
        for (const Candidate& c : candidates)
            size += std::fabs(c.distance - candidates[j].distance) <= band ? 1 : 0;
        if (size > bestSize) {
            bestSize = size;
            best = j;
        }
    }
    nearPoints.push_back(candidates[best].point);
    for (size_t k = 0; k < candidates.size(); ++k)
        if (k != best && std::fabs(candidates[k].distance - candidates[best].distance) <= band)
            nearPoints.push_back(candidates[k].point);
}

void FindAllLineSegmentInLimitedAngleRange(const VT_LineSegmentEnhanced& line, int angle,
                                           std::vector<LineSegmentInfos>& variants)
{
    VT_LineSegmentEnhanced turned(line);
    turned.Rotate(LSPA_MIDDLE_POINT, angle);
    const int sx = turned.startPoint.x - line.startPoint.x, sy = turned.startPoint.y - line.startPoint.y;
    const int ex = turned.endPoint.x - line.endPoint.x, ey = turned.endPoint.y - line.endPoint.y;
    // The end that moved more sets the number of one-pixel turns; a move of (3, 4) gives a reach
    // of 5 and 11 variants.
    const bool startMovedMore = std::abs(sx) + std::abs(sy) > std::abs(ex) + std::abs(ey);
    const int dx = startMovedMore ? sx : ex, dy = startMovedMore ? sy : ey;
    const int reach = std::max(0, static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
    // Index 0 stays unturned, 1 to reach turn one way and reach + 1 to 2 * reach the other. A
    // reach of 0 leaves just the unturned line.
    variants.assign(static_cast<size_t>(2 * reach + 1), LineSegmentInfos(line.startPoint, line.endPoint));
    for (int i = 1; i <= reach; ++i) {
        variants[static_cast<size_t>(i)].RotateBasedOnDistance(i, true, LSPA_MIDDLE_POINT);
        variants[static_cast<size_t>(reach + i)].RotateBasedOnDistance(i, false, LSPA_MIDDLE_POINT);
    }
}

}  // namespace kjq
}  // namespace veltrosan
