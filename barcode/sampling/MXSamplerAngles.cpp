/*
 * Works on the six cluster positions of a symbol: whether they form a plausible hexagon, how far
 * the symbol is turned and how many pixels one module spans. Entry i of the image points and entry
 * i of InnerLocPts stand for the same cluster. Both the refit and the hexagon check take a point
 * with two negative coordinates as missing; the angle and pitch methods make no such test and need
 * found points.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <opencv2/core.hpp>

#include "ostrune/VTLineSegmentEnhanced.h"
#include "sampling/MXSampler.h"
#include "sampling/MaxiCodeReferencePoints.h"

namespace veltrosan {
namespace kjq {

namespace {

int lineAngle(const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    return VT_LineSegmentEnhanced(from, to).CalcAngle();
}

float distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

}  // namespace

// Least squares refit: each found point adds a row (x, y, 1) to grid and a row to image, and solve
// finds the 3 by 2 map between them. The found points are then overwritten with their mapped grid
// positions, rounded, which spreads one cluster's error over all. Without a fit the points stay as
// they were.
void MXSampler::fitClustersToGrid(VTPoint_<int>* points)
{
    cv::Mat grid(0, 3, CV_64FC1);
    cv::Mat image(0, 2, CV_64FC1);
    for (int i = 0; i < 6; ++i) {
        if (points[i].x < 0 && points[i].y < 0)
            continue;
        const cv::Mat g = (cv::Mat_<double>(1, 3) << InnerLocPts[i].x, InnerLocPts[i].y, 1.0);
        const cv::Mat p = (cv::Mat_<double>(1, 2) << points[i].x, points[i].y);
        grid.push_back(g);
        image.push_back(p);
    }
    // Three clusters fix an affine map and leave nothing to average.
    cv::Mat map;
    if (grid.rows < 4 || !cv::solve(grid, image, map, cv::DECOMP_SVD))
        return;
    for (int i = 0; i < 6; ++i) {
        if (points[i].x < 0 && points[i].y < 0)
            continue;
        const cv::Mat g = (cv::Mat_<double>(1, 3) << InnerLocPts[i].x, InnerLocPts[i].y, 1.0);
        const cv::Mat p = g * map;
        points[i] = VTPoint_<int>(static_cast<int>(std::lround(p.at<double>(0, 0))),
                                  static_cast<int>(std::lround(p.at<double>(0, 1))));
    }
}

int MXSampler::locationAngle(const VTPoint_<int>* p, int variant) const
{
    // A mirrored symbol runs its clusters the other way round; its lines are
    // read backwards so that the angle still turns it upright.
    if (mirrored)
        return combineLineAngles(lineAngle(p[1], p[0]), lineAngle(p[2], p[5]), lineAngle(p[3], p[4]), variant);
    return combineLineAngles(lineAngle(p[0], p[1]), lineAngle(p[5], p[2]), lineAngle(p[4], p[3]), variant);
}

// The middle line a1 weighs as much as the outer two together. 44, 45 and 47 give 45.75, cut to
// 45. 89, 91 and 90 give 90, which lies within 3 of a right angle and so becomes 90 * variant.
int MXSampler::combineLineAngles(int a0, int a1, int a2, int variant)
{
    // Angles on both sides of a full turn, say 359 and 1, differ by 358 and leave here; their
    // plain mean would point the opposite way.
    const int spread = std::max({std::abs(a0 - a1), std::abs(a0 - a2), std::abs(a1 - a2)});
    if (spread >= 5)
        return 90 * variant;
    const int w = static_cast<int>(0.25 * a0 + 0.5 * a1 + 0.25 * a2 + 0.5);
    const int rest = w % 90;
    return rest < 4 || rest > 86 ? 90 * variant : w;
}

bool MXSampler::checkLocAngle(const VTPoint_<int>* p, const int*) const
{
    // An incomplete hexagon cannot be judged, so it passes.
    for (int i = 0; i < 6; ++i)
        if (p[i].x < 0 && p[i].y < 0)
            return true;
    float d[7];
    for (int j = 0; j < 6; ++j)
        d[j + 1] = distance(p[j], p[(j + 1) % 6]);
    // Near means less than a tenth of the mean apart: 20 and 22 pass (2 < 2.1), 20 and 23 do not
    // (3 > 2.15).
    auto near = [](float x, float y) { return std::fabs(x - y) < (x + y) / 20.0f; };
    static const int kTests[11][2] = {{1, 4}, {2, 5}, {3, 6}, {2, 3}, {2, 6}, {5, 3},
                                      {5, 6}, {1, 2}, {1, 6}, {4, 3}, {4, 5}};
    bool allNear = true;
    for (const auto& t : kTests)
        allNear = allNear && near(d[t[0]], d[t[1]]);
    if (allNear)
        return true;
    if (std::fabs(d[1] - d[2]) > (d[1] + d[2]) / 6.0f)
        return false;
    int angle[6];
    int turn[6];
    for (int j = 0; j < 6; ++j)
        angle[j] = lineAngle(p[j], p[(j + 1) % 6]);
    // The change of direction at corner j, from the side before it; j + 5 wraps corner 0 back to
    // side 5.
    for (int j = 0; j < 6; ++j)
        turn[j] = (angle[j] - angle[(j + 5) % 6] + 360) % 360;
    auto within = [](int v, int limit) { return v >= -limit && v <= limit; };
    for (int j = 0; j < 3; ++j) {
        // Opposite sides run in opposite directions, so a perfect pair folds to 0: 190 - 10 + 180
        // = 360, less 360.
        int folded = angle[j] - angle[j + 3] + 180;
        if (folded > 180)
            folded -= 360;
        if (!within(folded, 3) || !within(turn[j] - turn[j + 3], 3))
            return false;
    }
    return within(turn[0] - turn[1], 6) && within(turn[0] - turn[4], 6) && within(turn[3] - turn[1], 6) &&
           within(turn[3] - turn[4], 6);
}

// The pair of clusters furthest apart on the grid sets each pitch, as pixel rounding then weighs
// least: 80 pixels over 10 columns give 8. A pitch is left untouched if its four clusters share
// one column or row.
void MXSampler::calModuleSize(const VTPoint_<int>* p, const int* order, float& colPitch, float& rowPitch) const
{
    int bestCols = 0;
    int bestRows = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            const VTPoint_<int>& gi = InnerLocPts[order[i]];
            const VTPoint_<int>& gj = InnerLocPts[order[j]];
            const VTPoint_<int>& pi = p[order[i]];
            const VTPoint_<int>& pj = p[order[j]];
            const int dc = std::abs(gi.x - gj.x);
            const int dr = std::abs(gi.y - gj.y);
            if (dc > bestCols) {
                bestCols = dc;
                colPitch = std::fabs(static_cast<float>(pi.x - pj.x) / static_cast<float>(gi.x - gj.x));
            }
            if (dr > bestRows) {
                bestRows = dr;
                rowPitch = std::fabs(static_cast<float>(pi.y - pj.y) / static_cast<float>(gi.y - gj.y));
            }
        }
    }
}

std::array<int, 4> MXSampler::calBorderAngle(const VTPoint_<int>* quad)
{
    std::array<int, 4> angles{};
    for (int i = 0; i < 4; ++i)
        angles[static_cast<std::size_t>(i)] = lineAngle(quad[i], quad[(i + 1) % 4]) % 360;
    return angles;
}
}  // namespace kjq
}  // namespace veltrosan
