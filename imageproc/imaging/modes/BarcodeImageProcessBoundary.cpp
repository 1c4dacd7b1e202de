/*
 * Locates a straight edge inside a rectangle and returns it as a line segment.
 * FindBoundaryByProjection scans parallel lines across the rectangle and takes the strongest
 * brightness step of each as an edge point. Once 15 points are held, TrimByStrength removes the
 * untypical ones and SelectCollinear, with TestPivot, looks for a subset on one line. Success fits
 * the line and ends the search, while failure goes on collecting from further scan lines. The
 * caller's line is written only on success.
 */
#include "falvex/VT_ImageProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

struct EdgePoint {
    VTPoint_<int> p;
    int strength;
};

// Drops the points whose strength strays far from the median strength.
void TrimByStrength(std::vector<EdgePoint>& points)
{
    // Sorting by strength puts the median at the middle index and lets both walks below stop at
    // the first outlier. The list must not be empty, which the caller ensures by waiting for 15
    // points.
    std::sort(points.begin(), points.end(), [](const EdgePoint& a, const EdgePoint& b) { return a.strength > b.strength; });
    const int n = static_cast<int>(points.size());
    const int mid = n / 2;
    const int c = points[mid].strength;
    // A median strength of 40 gives a tolerance of 30, so strengths from 10 to 70 stay.
    const int tolerance = static_cast<int>(0.75 * c);
    int first = 0;
    // The median differs from itself by 0, so at least that one point survives.
    for (int j = mid; j >= 0; --j)
        if (std::abs(points[j].strength - c) > tolerance) {
            first = j + 1;
            break;
        }
    int last = n - 1;
    for (int j = mid; j < n; ++j)
        if (std::abs(points[j].strength - c) > tolerance) {
            last = j - 1;
            break;
        }
    points = std::vector<EdgePoint>(points.begin() + first, points.begin() + last + 1);
}

// Describes how well the other points line up as seen from one pivot. The pivot is not in members,
// so inliers is at most the point count minus one. Spread is the range of the inlier angles.
struct PivotResult {
    int inliers = 0;
    int distanceSum = 0;
    int spread = 0;
    std::vector<int> members;  // point indices of the inlier angles
};

// Measures the angle from the pivot to each other point and gathers those close to the median
// angle. Needs at least two points, or there would be no median to read.
PivotResult TestPivot(const std::vector<EdgePoint>& points, int pivot)
{
    std::vector<std::pair<int, int>> angles;  // angle, point index
    for (int j = 0; j < static_cast<int>(points.size()); ++j)
        if (j != pivot)
            angles.emplace_back(VT_LineSegmentEnhanced(points[pivot].p, points[j].p).CalcAngle() % 180, j);
    auto sortDown = [&] {
        std::sort(angles.begin(), angles.end(),
                  [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first > b.first; });
    };
    sortDown();
    const int m = static_cast<int>(angles.size());
    const int mid = (m - 1) / 2;
    // Directions near 0 and near 180 are almost the same line but lie at opposite ends of the
    // sorted list. Moving 178 to -2 puts it 4 away from 2 instead of 176. The list must then be
    // sorted again, and the median is read only after that.
    if (angles[mid].first < 20 || angles[mid].first > 159) {
        for (auto& a : angles)
            if (a.first > 159)
                a.first -= 180;
        sortDown();
    }
    const int median = angles[mid].first;
    PivotResult r;
    r.members.push_back(angles[mid].second);
    int lo = median, hi = median;
    // The angles are sorted, so the first one more than 4 away ends the walk on this side.
    for (int j = mid - 1; j >= 0 && std::abs(angles[j].first - median) <= 4; --j) {
        r.distanceSum += std::abs(angles[j].first - median);
        r.members.push_back(angles[j].second);
        hi = std::max(hi, angles[j].first);
        lo = std::min(lo, angles[j].first);
    }
    for (int j = mid + 1; j < m && std::abs(angles[j].first - median) <= 4; ++j) {
        r.distanceSum += std::abs(angles[j].first - median);
        r.members.push_back(angles[j].second);
        hi = std::max(hi, angles[j].first);
        lo = std::min(lo, angles[j].first);
    }
    r.inliers = static_cast<int>(r.members.size());
    r.spread = hi - lo;
    return r;
}

// True (and the points reduced to the collinear ones) when enough of them
// line up.
bool SelectCollinear(std::vector<EdgePoint>& points)
{
    const int n = static_cast<int>(points.size());
    // With 15 points the limit is 8.4, so at least 9 others must agree with the pivot.
    const double needed = 0.6 * (n - 1);
    int best = -1;
    PivotResult bestResult;
    for (int i = 0; i < n; ++i) {
        PivotResult r = TestPivot(points, i);
        // Angles up to 4 on both sides of the median could span 8, so the spread limit of 5 is a
        // stricter, separate test.
        const bool good = r.inliers >= needed && r.spread <= 5;
        // Every other point agrees with this pivot, so the list is kept whole and no further pivot
        // is tried.
        if (good && r.inliers == n - 1)
            return true;
        if (!good)
            continue;
        // More inliers win; on a tie, the smaller sum of angle deviations decides.
        if (best < 0 || r.inliers > bestResult.inliers ||
            (r.inliers == bestResult.inliers && r.distanceSum < bestResult.distanceSum)) {
            best = i;
            bestResult = std::move(r);
        }
    }
    if (best < 0 || bestResult.inliers < needed)
        return false;
    // The pivot is added by hand because members leaves it out.
    std::vector<EdgePoint> kept = {points[best]};
    for (int j : bestResult.members)
        kept.push_back(points[j]);
    points = std::move(kept);
    return true;
}

}  // namespace

// With alongRows the scan runs along x, so it finds edges that cross the rows; otherwise it runs
// along y. By default a step counts when brightness falls in scan direction, and reversed looks
// for a rise. A negative channel requires a single-channel image.
void VT_ImageProcess::FindBoundaryByProjection(const VTMatrix* image, VTRect_<int> rect, VT_LineSegmentEnhanced& line,
                                               bool alongRows, bool reversed, char channel)
{
    if (!image || image->empty() || image->GetMat().depth() != CV_8U || rect.width <= 1 || rect.height <= 1)
        return;
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > image->cols() || rect.y + rect.height > image->rows())
        return;
    cv::Mat work;
    VTPoint_<int> origin(0, 0);
    if (channel >= 0) {
        if (channel >= image->channels())
            return;
        // The extracted channel covers just the rectangle, so coordinates are relative to its
        // corner from here on, and origin keeps the corner for the way back.
        cv::extractChannel(image->GetMat()(cv::Rect(rect.x, rect.y, rect.width, rect.height)), work, channel);
        origin = VTPoint_<int>(rect.x, rect.y);
        rect.x = 0;
        rect.y = 0;
    } else {
        if (image->channels() != 1)
            return;
        work = image->GetMat();
    }
    const int extent = alongRows ? rect.height : rect.width;
    const int length = alongRows ? rect.width : rect.height;
    // Scan positions are spaced by eighths of the extent. An extent of 160 gives s 20 and d 5:
    // first 40, 120, 80, 60 and 100, then the same five moved by -5, -10, -15, 5, 10 and 15.
    const int s = extent >> 3;
    const int d = s / 4;
    const int offsets[5] = {2 * s, 6 * s, 4 * s, 3 * s, 5 * s};
    const int shifts[7] = {0, -d, -2 * d, -3 * d, d, 2 * d, 3 * d};
    std::vector<int> profile(length > 1 ? length - 1 : 0);
    std::vector<int> smoothed(profile.size());
    std::vector<EdgePoint> points;
    // The shift is the outer loop, so even the first few points are spread across the rectangle,
    // which steadies the angles between them.
    for (int shift : shifts)
        for (int offset : offsets) {
            const int position = offset + shift;
            if (position < 0 || position >= extent || profile.empty())
                continue;
            for (int i = 0; i + 1 < length; ++i) {
                const int a = alongRows ? work.at<unsigned char>(rect.y + position, rect.x + i)
                                        : work.at<unsigned char>(rect.y + i, rect.x + position);
                const int b = alongRows ? work.at<unsigned char>(rect.y + position, rect.x + i + 1)
                                        : work.at<unsigned char>(rect.y + i + 1, rect.x + position);
                profile[i] = reversed ? b - a : a - b;
            }
            VTStatisticalIndicator::EnhanceArray<int>(profile.data(), smoothed.data(),
                                                      static_cast<int>(profile.size()), 1, false);
            const auto peak = std::max_element(smoothed.begin(), smoothed.end());
            // This scan line has no step in the wanted direction, so it adds no point.
            if (*peak <= 0)
                continue;
            const int edge = static_cast<int>(peak - smoothed.begin());
            EdgePoint e;
            e.p = alongRows ? VTPoint_<int>(rect.x + edge, rect.y + position)
                            : VTPoint_<int>(rect.x + position, rect.y + edge);
            e.strength = *peak;
            points.push_back(e);
            // After a failed attempt the list stays as trimmed. If it fell below 15, more scan
            // lines are needed before the next attempt; otherwise the next point triggers one at
            // once.
            if (points.size() < 15)
                continue;
            TrimByStrength(points);
            // At least 6 points enter the selection, so 0.6 * 5 = 3 inliers plus the pivot make
            // the minimum of four.
            if (points.size() <= 5 || !SelectCollinear(points))
                continue;
            std::vector<VTPoint_<int>> pts;
            for (const EdgePoint& e : points)
                pts.push_back(e.p);
            // At least four collinear points are left, enough for the fit.
            VT_LineSegmentEnhanced fitted;
            VTLineSegmentAlgorithm::FitLine(fitted, pts, work.cols, work.rows);
            // Moves the line from crop to image coordinates: with a corner at (100, 50), the point
            // (7, 3) becomes (107, 53).
            if (channel >= 0)
                fitted.SetOrigin(VTPoint_<int>(-origin.x, -origin.y));
            line.SetVertices(fitted.startPoint, fitted.endPoint);
            return;
        }
}

}  // namespace veltrosan
