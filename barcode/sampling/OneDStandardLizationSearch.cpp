/*
 * Supplies the measurements that perspectiveT2 builds its rectification on. GetNicePoints2 keeps
 * the line segments that cross the zone's axis like bars and lists their end points; PointsRoSort2
 * carries those points into the turned crop and groups them along an edge of the code. Once the
 * band between the two edges has been cut out, findLRLines runs the installed edge search on it
 * and measures the tilt of the bars near both ends by scoring trial rotations.
 */
#include <algorithm>
#include <cmath>

#include "falvex/VTRotatedRect.h"
#include "ostrune/MathUtils.h"
#include "sampling/OneDEdgeSearch.h"
#include "sampling/OneD_StandardLization.h"

namespace veltrosan {
namespace kjq {

namespace {

// Pixels beyond the zone's ends where missed outer bars may still lie.
constexpr float kEndReach = 24.0f;
// Darkness of a sample outside the band during the coarse search.
constexpr double kOutsideDarkness = 120.0;

VTPoint_<float> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<float>((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
}

// Intersection of the infinite lines through (p, p + d) and (q, q + e).
bool Intersect(const VTPoint_<float>& p, double dx, double dy, const VTPoint_<float>& q, double ex, double ey,
               double& x, double& y)
{
    // The cross product of the directions is zero for parallel lines and for a segment of no
    // length; x and y then stay untouched.
    const double det = dx * ey - dy * ex;
    if (std::fabs(det) < 1e-12)
        return false;
    const double t = ((q.x - p.x) * ey - (q.y - p.y) * ex) / det;
    x = p.x + t * dx;
    y = p.y + t * dy;
    return true;
}

// The caller must keep x within 0 to cols - 1 and y within 0 to rows - 1. Only the right and lower
// neighbours are clamped, which matters on the last column and row.
double Bilinear(const cv::Mat& image, double x, double y)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const int x1 = std::min(x0 + 1, image.cols - 1);
    const int y1 = std::min(y0 + 1, image.rows - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const unsigned char* r0 = image.ptr<unsigned char>(y0);
    const unsigned char* r1 = image.ptr<unsigned char>(y1);
    const double top = r0[x0] + (r0[x1] - r0[x0]) * fx;
    const double bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
    return top + (bottom - top) * fy;
}

// A column range with both ends included.
struct Window {
    int from;
    int to;
};

// The score of one tilt: how sharply the window's column sums separate
// into dark and light columns once the sampling grid is turned by theta.
double TiltScore(const cv::Mat& band, const Window& w, double theta, int threshold, bool coarse)
{
    const int rows = band.rows;
    const double cx = (w.from + w.to) / 2.0;
    const double cy = rows / 2.0;
    const double t = theta * MathUtils::kPi / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    // The coarse pass leaves out the band's ends: 100 rows use v from 15 to 84, while 60 rows use
    // 6 to 53. The fine pass reads every row.
    const bool tall = rows >= 81;
    const int v0 = coarse ? static_cast<int>(rows * (tall ? 0.15 : 0.1)) : 0;
    const int v1 = coarse ? static_cast<int>(rows * (tall ? 0.85 : 0.9)) : rows;
    const int step = coarse ? rows / 200 + 1 : 1;
    std::vector<double> sums;
    sums.reserve(static_cast<std::size_t>(w.to - w.from + 1));
    double total = 0.0;
    for (int u = w.from; u <= w.to; ++u) {
        // Starting at 10 keeps the fine pass's total above zero, so its division below is always
        // defined.
        double sum = coarse ? 0.0 : 10.0;
        for (int v = v0; v < v1; v += step) {
            const double x = cx + (u - cx) * c - (v - cy) * s;
            const double y = cy + (u - cx) * s + (v - cy) * c;
            // Turning the grid pushes samples off the band. The coarse pass books them at a fixed
            // darkness, so a strong tilt does not lose weight merely by leaving the image; the
            // fine pass skips them.
            if (x < 0 || y < 0 || x > band.cols - 1 || y > rows - 1) {
                if (coarse)
                    sum += kOutsideDarkness;
                continue;
            }
            const double value = Bilinear(band, x, y);
            if (value < threshold)
                sum += 255.0 - value;
        }
        sums.push_back(sum);
        total += sum;
    }
    if (total <= 0.0)
        return 0.0;
    // Sorted ascending, the largest sums get the largest k * k, so uneven columns score higher.
    // Sums {0, 0, 10, 10} give (4 * 10 + 9 * 10) / 20 = 6.5, but {5, 5, 5, 5} give only 3.5.
    // Dividing by the total makes tilts of different darkness comparable.
    std::sort(sums.begin(), sums.end());
    double score = 0.0;
    for (std::size_t k = 1; k < sums.size(); ++k)
        score += static_cast<double>(k * k) * sums[k] / total;
    return score;
}

// 60th percentile + 1 of the window's middle rows when they show little
// contrast (a window inside one bar or space), else no threshold.
int WindowThreshold(const cv::Mat& band, const Window& w)
{
    std::vector<unsigned char> values;
    const int mid = band.rows / 2;
    for (int r = std::max(0, mid - 2); r <= std::min(band.rows - 1, mid + 2); ++r)
        for (int x = std::max(0, w.from); x <= std::min(band.cols - 1, w.to); ++x)
            values.push_back(band.ptr<unsigned char>(r)[x]);
    // 256 lies above every byte value, so with it each sample passes the threshold test.
    if (values.empty())
        return 256;
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<std::size_t>(values.size() * q))]; };
    return at(0.95) - at(0.05) <= 79 ? at(0.6) + 1 : 256;
}

// The edge angle (90 vertical) of the bar edges inside the window.
double EdgeAngle(const cv::Mat& band, const Window& w)
{
    // Searches whole degrees from 30 down to -30, then steps of 0.2 within two degrees of the
    // best. The threshold serves the coarse pass only.
    const int threshold = WindowThreshold(band, w);
    int best = 30;
    double bestScore = 0.0;
    for (int theta = 30; theta >= -30; --theta) {
        const double score = TiltScore(band, w, theta, threshold, true);
        // The strict comparison keeps the first, larger tilt among equal scores; if all scores are
        // zero the result stays at 30.
        if (theta == 30 || score > bestScore) {
            bestScore = score;
            best = theta;
        }
    }
    std::vector<double> scores;
    // The bound of 2.1 leaves room for rounding in the repeated subtraction, so the step at best -
    // 2 is still taken.
    for (double theta = best + 2.0; theta >= best - 2.1; theta -= 0.2)
        scores.push_back(TiltScore(band, w, theta, 256, false));
    // Moving sums of three: entry i is centred on step i + 1.
    int first = 0;
    int lastIndex = 0;
    double top = 0.0;
    for (std::size_t i = 0; i + 2 < scores.size(); ++i) {
        const double smoothed = scores[i] + scores[i + 1] + scores[i + 2];
        if (i == 0 || smoothed > top) {
            top = smoothed;
            first = lastIndex = static_cast<int>(i);
        } else if (smoothed == top) {
            lastIndex = static_cast<int>(i);
        }
    }
    // Entry 0 is centred on best + 1.8 and each further entry lies 0.2 lower. A plateau is
    // resolved to its middle: with best 3, first 8 and lastIndex 10 the tilt is 1.8 + 3 - 1.8 = 3,
    // returned as 93.
    return 1.8 + best - (first + lastIndex) * 0.5 / 5.0 + 90.0;
}

}  // namespace

// A segment counts as a bar when it is longer than half the reference, within 30 degrees of square
// to the zone, and crosses the zone's axis inside both the search box and its own extent. Starts,
// ends and bars share one index order and keep the coordinates of the input segments.
BarEndPoints OneD_StandardLization::GetNicePoints2(const VTMatrix* image,
                                                   const std::vector<VT_LineSegmentEnhanced>& segments,
                                                   const KJQ_CodeArea& area, float referenceLength)
{
    BarEndPoints found;
    const VTPoint_<int>* v = area.GetVertices();
    const VTRotatedRect rect(v, area.angle);
    const double a = area.angle * MathUtils::kPi / 180.0;
    // The box wraps the axis, not the whole zone: at angle 0 and width 200 it reaches 124 pixels
    // sideways but only 24 up and down.
    const float halfX = static_cast<float>(std::fabs(std::cos(a)) * rect.width / 2) + kEndReach;
    const float halfY = static_cast<float>(std::fabs(std::sin(a)) * rect.width / 2) + kEndReach;
    const float maxX = image ? static_cast<float>(image->cols()) : 1e9f;
    const float maxY = image ? static_cast<float>(image->rows()) : 1e9f;
    const float boxX0 = std::max(0.0f, rect.centerX - halfX);
    const float boxX1 = std::min(maxX, rect.centerX + halfX);
    const float boxY0 = std::max(0.0f, rect.centerY - halfY);
    const float boxY1 = std::min(maxY, rect.centerY + halfY);
    const VTPoint_<float> axisFrom = Middle(v[0], v[3]);
    const VTPoint_<float> axisTo = Middle(v[1], v[2]);
    const double ax = axisTo.x - axisFrom.x;
    const double ay = axisTo.y - axisFrom.y;
    for (const VT_LineSegmentEnhanced& segment : segments) {
        const float length = segment.GetRealLength();
        if (length <= referenceLength * 0.5f)
            continue;
        // The remainder keeps the sign of a negative angle, so it is lifted into 0 to 179: a
        // segment at -95 on a zone at 0 becomes 85, five degrees off square, and is kept.
        int difference = (segment.CalcAngle() - area.angle) % 180;
        if (difference < 0)
            difference += 180;
        if (std::abs(difference - 90) > 30)
            continue;
        const VTPoint_<float> p(static_cast<float>(segment.startPoint.x), static_cast<float>(segment.startPoint.y));
        double x = 0.0;
        double y = 0.0;
        if (!Intersect(axisFrom, ax, ay, p, segment.endPoint.x - p.x, segment.endPoint.y - p.y, x, y))
            continue;
        // An upright segment has the same x at both ends; without the slack, rounding in the
        // crossing point could reject it.
        const double sx0 = std::min(segment.startPoint.x, segment.endPoint.x) - 0.1;
        const double sx1 = std::max(segment.startPoint.x, segment.endPoint.x) + 0.1;
        const double sy0 = std::min(segment.startPoint.y, segment.endPoint.y) - 0.1;
        const double sy1 = std::max(segment.startPoint.y, segment.endPoint.y) + 0.1;
        if (x < boxX0 - 0.1 || x > boxX1 + 0.1 || y < boxY0 - 0.1 || y > boxY1 + 0.1 || x < sx0 || x > sx1 ||
            y < sy0 || y > sy1)
            continue;
        // A copy is turned, so the caller's list stays as it was. A common direction is what lets
        // the starts gather on one edge of the code and the ends on the other.
        VT_LineSegmentEnhanced bar = segment;
        OrientSegment(bar);
        found.starts.push_back(bar.startPoint);
        found.ends.push_back(bar.endPoint);
        if (length < referenceLength * 1.5f) {
            found.shortStarts.push_back(bar.startPoint);
            found.shortEnds.push_back(bar.endPoint);
        }
        found.bars.push_back(bar);
    }
    return found;
}

// Rewrites both lists in place, but only the first is grouped. Points are taken in order of x, so
// each group is sorted by x as well, and perspectiveT2 relies on that when it reads a group's
// front and back as its extremes.
void OneD_StandardLization::PointsRoSort2(std::vector<VTPoint_<int>>& points, std::vector<VTPoint_<int>>& second,
                                          const VTPoint_<int>& origin, const cv::Matx33d& rotation, int scale,
                                          float referenceLength, PointVec& groups)
{
    auto toWork = [&](std::vector<VTPoint_<int>>& list) {
        for (VTPoint_<int>& p : list) {
            // The result is in pixels of the turned crop, before any resizing of the working
            // image.
            const VTPoint_<float> q(static_cast<float>(p.x * scale - origin.x), static_cast<float>(p.y * scale - origin.y));
            const VTPoint_<float> r = Map(rotation, q);
            p = VTPoint_<int>(static_cast<int>(r.x), static_cast<int>(r.y));
        }
        std::sort(list.begin(), list.end(), [](const VTPoint_<int>& a, const VTPoint_<int>& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
    };
    toWork(points);
    toWork(second);
    groups.groups.clear();
    groups.best = -1;
    if (points.empty())
        return;
    // The tolerance in y grows with bar length: at scale 1 a reference of 100 gives 7, and one of
    // 40 gives 4, raised to 6.
    float t = referenceLength * 0.05f * scale + 2.0f;
    if (t < 5.0f)
        t += 2.0f;
    groups.groups.push_back({points.front()});
    for (std::size_t i = 1; i < points.size(); ++i) {
        const VTPoint_<int>& p = points[i];
        int nearest = -1;
        float nearestDistance = 0.0f;
        for (std::size_t g = 0; g < groups.groups.size(); ++g) {
            const std::vector<VTPoint_<int>>& group = groups.groups[g];
            // Looking at the last three points of a longer group keeps one stray point at its end
            // from hiding the group.
            const std::size_t look = group.size() >= 3 ? 3 : 1;
            for (std::size_t k = 0; k < look; ++k) {
                const VTPoint_<int>& q = group[group.size() - 1 - k];
                const float d = std::abs(p.x - q.x) * 0.1f + std::abs(p.y - q.y);
                if (nearest < 0 || d < nearestDistance) {
                    nearest = static_cast<int>(g);
                    nearestDistance = d;
                }
            }
        }
        std::vector<VTPoint_<int>>& target = groups.groups[static_cast<std::size_t>(nearest)];
        // Adding the x term back leaves the y gap as the real test when the last point is the
        // nearest. From (100, 50) to (200, 52) the distance is 12, under 10 + 6 for t = 6, so the
        // point joins despite the wide gap in x.
        if (nearestDistance < std::abs(p.x - target.back().x) * 0.1f + t)
            target.push_back(p);
        else
            groups.groups.push_back({p});
    }
    std::size_t most = 0;
    // Of equally large groups the first one formed is kept.
    for (std::size_t g = 0; g < groups.groups.size(); ++g)
        if (groups.groups[g].size() > most) {
            most = groups.groups[g].size();
            groups.best = static_cast<int>(g);
        }
}

bool OneD_StandardLization::findLRLines(VTMatrix* band, TwoLines& edges, int column)
{
    if (!band || band->empty() || band->channels() != 1)
        return false;
    std::vector<int> e;
    // With ten edges the left window uses indices 1 to 4 and the right one 5 to 8, so the two
    // share no edge.
    if (!GetOneDEdgeSearch()(band, e, band->cols(), column) || e.size() < 10)
        return false;
    const std::size_t n = e.size();
    Window left{e[1], e[4]};
    // Where the middle element is narrower than a neighbour, the window takes only that much of
    // the neighbour. Edges 10, 20, 24, 28 have a middle of 4 beside a 10, so the window starts at
    // 2 * 20 - 24 = 16 and still ends at 28.
    if (e[3] - e[2] < e[2] - e[1])
        left.from = 2 * e[2] - e[3];
    if (e[3] - e[2] < e[4] - e[3])
        left.to = 2 * e[3] - e[2];
    Window right{e[n - 5], e[n - 2]};
    const int spacing = e[n - 3] - e[n - 4];
    if (spacing < e[n - 4] - e[n - 5])
        right.from = 2 * e[n - 4] - e[n - 3];
    if (spacing < e[n - 2] - e[n - 3])
        right.to = 2 * e[n - 3] - e[n - 4];
    const cv::Mat& image = band->GetMat();
    for (Window* w : {&left, &right}) {
        // The lower end goes first because it is the lower bound when the upper end is clamped.
        w->from = std::clamp(w->from, 0, image.cols - 1);
        w->to = std::clamp(w->to, w->from, image.cols - 1);
    }
    // Each edge is given as a point and an angle; the point is the window's centre, about which
    // TiltScore turns its grid.
    edges.leftX = MathUtils::round((left.from + left.to) / 2.0f);
    edges.rightX = MathUtils::round((right.from + right.to) / 2.0f);
    edges.leftY = edges.rightY = image.rows / 2;
    edges.leftAngle = EdgeAngle(image, left);
    edges.rightAngle = EdgeAngle(image, right);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
