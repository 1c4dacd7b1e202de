// Direction, centre line and enclosing quadrilateral of a text row.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "falvex/VTCharRectTypeFilter.h"
#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTTextZoneExtractor.h"

namespace veltrosan {

namespace {

// Last column covered, inclusive: x 10 with width 5 gives 14.
int RightEdge(const VTRect_<int>& r)
{
    return r.x + r.width - 1;
}

}  // namespace

// Leaves the angle at -1 unless the fitted edge lines are numerous, long and consistent enough;
// callers take -1 as the signal to fall back on rectangle centres.
void VTTextZoneExtractor::FitTextRectsEdges(VTTextLineRectsTypeInfo& info)
{
    info.angle = -1;
    if (info.rects.empty())
        return;
    // Types already present are kept; only added entries start undecided.
    info.types.resize(info.rects.size(), CRT_UNDECIDED);
    VTCharRectTypeFilter filter(info.rects);
    filter.FitCharRectEdgeLines(info.types, info.edgeCurves, 0.6f);
    std::vector<VT_LineSegmentEnhanced> lines;
    int longest = 0;
    for (const VTRef<VT_PolynomialCurve>& curve : info.edgeCurves) {
        if (!curve)
            continue;
        lines.emplace_back(curve->startPoint, curve->endPoint);
        longest = std::max(longest, std::abs(curve->endPoint.x - curve->startPoint.x));
    }
    if (lines.size() < 2 || longest <= 0)
        return;
    const VTRect_<int>& first = info.rects.front();
    const VTRect_<int>& last = info.rects.back();
    const int centreSpan = (last.x + last.width / 2) - (first.x + first.width / 2);
    // The rectangles are expected in left-to-right order. With the outer centres 200 apart, the
    // longest edge line must span at least 180 columns.
    if (longest < 0.9 * centreSpan)
        return;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].CalcPositionStatusOfInputLine(lines[i + 1], 3) != 0)
            return;
    int sum = 0;
    for (const VT_LineSegmentEnhanced& line : lines) {
        // Angles are made signed before averaging so that directions around 0 don't cancel out:
        // 358 and 4 become -2 and 4 and average 1, where the raw values would give 181.
        int a = line.CalcAngle() % 360;
        if (a > 180)
            a -= 360;
        sum += a;
    }
    int angle = sum / static_cast<int>(lines.size());
    if (angle < 0)
        angle += 360;
    info.angle = angle;
}

// Fits a line to count rectangles at one end of the row and returns a segment running outward past
// that end. A negative count, or one not below the row size, takes the whole row. The selection
// must not be empty, since its front and back are read.
VT_LineSegmentEnhanced VTTextZoneExtractor::FitRowExtandLine(VTRef<VTMatrix> image, const Row& row, bool atStart,
                                                             int count, int extension)
{
    const int width = image ? image->cols() : 0, height = image ? image->rows() : 0;
    VTTextLineRectsTypeInfo info;
    if (count < 0 || static_cast<size_t>(count) >= row.size())
        info.rects = row;
    else if (atStart)
        info.rects.assign(row.begin(), row.begin() + count);
    else
        info.rects.assign(row.end() - count, row.end());
    FitTextRectsEdges(info);
    const int xa = info.rects.front().x, xb = RightEdge(info.rects.back());
    VT_LineSegmentEnhanced line;
    bool fitted = false;
    if (info.angle >= 0) {
        // Curves 1 and 2 are preferred, with 0 and 3 standing in for a null one. The line runs
        // midway between the chosen pair, sampled at both ends of the selection.
        const VTRef<VT_PolynomialCurve>& upper = info.edgeCurves[1] ? info.edgeCurves[1] : info.edgeCurves[0];
        const VTRef<VT_PolynomialCurve>& lower = info.edgeCurves[2] ? info.edgeCurves[2] : info.edgeCurves[3];
        if (upper && lower) {
            const std::vector<VTPoint_<int>> points = {
                VTPoint_<int>(xa, static_cast<int>((upper->CalcY(xa) + lower->CalcY(xa)) * 0.5)),
                VTPoint_<int>(xb, static_cast<int>((upper->CalcY(xb) + lower->CalcY(xb)) * 0.5))};
            VTLineSegmentAlgorithm::FitLine(line, points, width, height);
            fitted = true;
        }
    }
    if (!fitted) {
        std::vector<VTPoint_<int>> centres;
        for (const VTRect_<int>& r : info.rects)
            centres.emplace_back(static_cast<int>(r.x + r.width * 0.5), static_cast<int>(r.y + r.height * 0.5));
        if (centres.size() == 1)
            centres.emplace_back(centres[0].x + 1, centres[0].y);  // a lone rectangle runs level
        VTLineSegmentAlgorithm::FitLine(line, centres, width, height);
    }
    const int lo = std::min(line.startPoint.x, line.endPoint.x);
    const int hi = std::max(line.startPoint.x, line.endPoint.x);
    // x1 is the inner end and x2 the outer, both held within the fitted line. At the start with xa
    // 100 and extension 40, x2 is 60; with extension 150 the reach is -50, and a line beginning at
    // 0 stops it there.
    int x1 = atStart ? xb : xa;
    x1 = std::min(std::max(x1, lo), hi);
    // 64 bits: a template's line spacing may reach far beyond the image.
    const int64_t reach = atStart ? static_cast<int64_t>(xa) - extension : static_cast<int64_t>(xb) + extension;
    const int x2 = static_cast<int>(std::min<int64_t>(std::max<int64_t>(reach, lo), hi));
    line.SetVertices(VTPoint_<int>(x1, static_cast<int>(line.CalcY(x1))),
                     VTPoint_<int>(x2, static_cast<int>(line.CalcY(x2))));
    return line;
}

// Encloses the row in a quadrilateral whose long sides follow the text direction: a base line is
// fitted, shifted up and down until it clears the rectangles, and cut off at the row's outer
// corners.
bool VTTextZoneExtractor::GetRowQuadOfRects(VTRef<VTMatrix> image, const Row& row, VT_Quad& quad)
{
    if (row.empty() || !image)
        return false;
    const int width = image->cols(), height = image->rows();
    const VTRect_<int>& first = row.front();
    const VTRect_<int>& last = row.back();
    const VTPoint_<int> P0(first.x, first.y), P1(first.x, first.y + first.height - 1);
    const VTPoint_<int> P2(RightEdge(last), last.y), P3(RightEdge(last), last.y + last.height - 1);
    VTTextLineRectsTypeInfo info;
    info.rects = row;
    FitTextRectsEdges(info);
    VT_LineSegmentEnhanced L;
    if (info.angle >= 0) {
        L = VT_LineSegmentEnhanced(P0, info.angle, width);
    } else {
        std::vector<VTPoint_<int>> points;
        // One centre can't fix a direction, so a lone rectangle supplies two points on its middle
        // row.
        if (row.size() == 1) {
            points.emplace_back(first.x, first.y + first.height / 2);
            points.emplace_back(RightEdge(first), first.y + first.height / 2);
        } else {
            for (const VTRect_<int>& r : row)
                points.emplace_back(r.x + r.width / 2, r.y + r.height / 2);
        }
        VTLineSegmentAlgorithm::FitLine(L, points, width, height);
    }
    const int a = L.CalcAngle();
    int up = 0, down = 0;
    VTPoint_<int> A, B;
    // y grows downward, so angles such as 10 or 190 fall to the right, while 170 or 350 rise.
    const bool falling = a % 180 <= 89;
    for (const VTRect_<int>& r : row) {
        const float bottom = static_cast<float>(r.y + r.height - 1);
        const float top = static_cast<float>(r.y);
        // Under a falling line the bottom-left corner sticks out furthest below and the top-right
        // furthest above; for a rising line the sides swap. If the line is at 50 at the left edge
        // and the bottom is 60, down becomes 10. Starting from 0 keeps both shifts non-negative.
        if (falling) {
            down = std::max(down, static_cast<int>(static_cast<double>(bottom - L.CalcY(r.x)) + 0.5));
            up = std::max(up, static_cast<int>(static_cast<double>(L.CalcY(RightEdge(r)) - top) + 0.5));
        } else {
            up = std::max(up, static_cast<int>(static_cast<double>(L.CalcY(r.x) - top) + 0.5));
            down = std::max(down, static_cast<int>(static_cast<double>(bottom - L.CalcY(RightEdge(r))) + 0.5));
        }
    }
    // These corners project furthest out along the line in each direction, so the short sides
    // leave no part of the end rectangles outside.
    if (falling) {
        A = P0;
        B = P3;
    } else {
        A = P1;
        B = P2;
    }
    VT_LineSegmentEnhanced upper(L), lower(L);
    // Both distances were measured vertically, hence the shifts at 270 and 90 and not at right
    // angles to the line.
    if (up != 0)
        upper.TranslateBasedOnAngle(270, up);
    if (down != 0)
        lower.TranslateBasedOnAngle(90, down);
    VTPoint_<int> v[4];
    // The order A, B on the upper line and B, A on the lower walks round the outline, so the edges
    // don't cross.
    upper.CalcProjectionPtOfLine(A, v[0]);
    upper.CalcProjectionPtOfLine(B, v[1]);
    lower.CalcProjectionPtOfLine(B, v[2]);
    lower.CalcProjectionPtOfLine(A, v[3]);
    // A slanted row near the border can project outside the image; in a width of 640, x is held to
    // 0 through 639.
    for (VTPoint_<int>& p : v) {
        p.x = std::min(std::max(p.x, 0), width - 1);
        p.y = std::min(std::max(p.y, 0), height - 1);
    }
    quad.SetVertices(v);
    for (int k = 0; k < 4; ++k) {
        const VT_LineSegmentEnhanced& e = quad.GetEdge(k);
        for (const VTPoint_<int>& p : {e.startPoint, e.endPoint})
            if (p.x < 0 || p.x >= width || p.y < 0 || p.y >= height)
                return false;
    }
    return true;
}

}  // namespace veltrosan
