#include "falvex/VTLineSegmentAlgorithm.h"

#include <algorithm>

#include "falvex/VTDraw.h"
#include "falvex/VTFitLine.h"
#include "falvex/VTMatrix.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {

void VTLineSegmentAlgorithm::FitLine(VT_LineSegmentEnhanced& seg, const std::vector<VTPoint_<int>>& points, int width,
                                     int height)
{
    double line[4] = {0, 0, 0, 0};
    if (!VTFitLine::FitLine(points, line, 6, 0, 0.01, 0.01))
        return;
    ClipLine(seg, line, width, height);
}

void VTLineSegmentAlgorithm::ClipLine(VT_LineSegmentEnhanced& seg, const double line[4], int width, int height)
{
    const double vx = line[0], vy = line[1], x0 = line[2], y0 = line[3];
    double ends[2][2];
    if (vx == 0.0) {
        ends[0][0] = ends[1][0] = x0;
        ends[0][1] = 0;
        ends[1][1] = height - 1;
    } else {
        const double k = vy / vx;
        ends[0][0] = 0;
        ends[0][1] = (0 - x0) * k + y0;
        ends[1][0] = width - 1;
        ends[1][1] = (width - 1 - x0) * k + y0;
        for (auto& e : ends) {
            // A level line above or below the image meets no border row:
            // it keeps its ends and is held to the nearest row.
            if (e[1] < 0) {
                e[1] = 0;
                if (k != 0.0)
                    e[0] = (0 - y0) / k + x0;
            } else if (e[1] >= height) {
                e[1] = height - 1;
                if (k != 0.0)
                    e[0] = (height - 1 - y0) / k + x0;
            }
        }
    }
    // A nearly level line may meet a border row far outside the image; the
    // ends stay within the range of int.
    constexpr double kFar = 1 << 30;
    auto r = [&](double v) { return MathUtils::round(static_cast<float>(std::max(-kFar, std::min(v, kFar)))); };
    seg.SetVertices(VTPoint_<int>(r(ends[0][0]), r(ends[0][1])), VTPoint_<int>(r(ends[1][0]), r(ends[1][1])));
}

void VTLineSegmentAlgorithm::Draw(const VT_LineSegmentEnhanced& seg, VTMatrix* image)
{
    if (!image || image->empty())
        return;
    const int w = image->cols(), h = image->rows();
    VTPoint_<int> p[2] = {seg.startPoint, seg.endPoint};
    for (auto& q : p) {
        if (q.x < 0 || q.x >= w) {
            q.x = q.x < 0 ? 0 : w - 1;
            q.y = static_cast<int>(seg.CalcY(q.x));
        }
        if (q.y < 0 || q.y >= h) {
            q.y = q.y < 0 ? 0 : h - 1;
            q.x = static_cast<int>(seg.CalcX(q.y));
        }
    }
    VTDraw::DrawStrLine(image, p[0], p[1], 255, 0, 0);
}

}  // namespace veltrosan
