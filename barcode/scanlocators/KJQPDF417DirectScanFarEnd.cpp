// The far end of a PDF417 grown from one of its end patterns: the opposite
// pattern closes the symbol, and a neighbour a few modules beyond it shows
// the same texture, which the bound detection's long steps run on into.

#include <algorithm>
#include <cmath>

#include "scanlocators/KJQPDF417DirectScanLocator.h"
#include "scanlocators/RowRunBounds.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kRowsAcross = 5;
// Modules a found end may lie off the others, and off the far side before
// that side counts as grown past it.
constexpr float kEndsAgree = 2.0f;
constexpr float kGrownPast = 2.0f;

// The pattern that closes a symbol opened by kind, read the same way.
CodeCharactersEnum Opposite(CodeCharactersEnum kind)
{
    switch (kind) {
    case CC_PDF417StartPattern: return CC_PDF417StopPattern;
    case CC_PDF417StopPattern: return CC_PDF417StartPattern;
    case CC_PDF417ReversedStartPattern: return CC_PDF417ReversedStopPattern;
    case CC_PDF417ReversedStopPattern: return CC_PDF417ReversedStartPattern;
    default: return CC_None;
    }
}

// The body lies after the pattern in scan direction.
bool BodyAfter(CodeCharactersEnum kind)
{
    return kind == CC_PDF417StartPattern || kind == CC_PDF417ReversedStopPattern;
}

VTPoint_<float> At(const VTPoint_<int>& a, const VTPoint_<int>& b, float t)
{
    return VTPoint_<float>(static_cast<float>(a.x) + t * static_cast<float>(b.x - a.x),
                           static_cast<float>(a.y) + t * static_cast<float>(b.y - a.y));
}

// Signed distance of p from the line a-b, positive on the side of inside.
float Across(const VTPoint_<int>& a, const VTPoint_<int>& b, const VTPoint_<int>& p, const VTPoint_<int>& inside)
{
    const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return 0.0f;
    const auto cross = [&](const VTPoint_<int>& q) {
        return (dx * static_cast<float>(q.y - a.y) - dy * static_cast<float>(q.x - a.x)) / length;
    };
    const float d = cross(p);
    return cross(inside) < 0.0f ? -d : d;
}

}  // namespace

std::vector<VTPoint_<int>> KJQPDF417DirectScanLocator::FindOppositePatternEnds(const VTPoint_<int>* v,
                                                                               CodeCharactersEnum kind,
                                                                               float moduleSize, int& farEdge) const
{
    std::vector<VTPoint_<int>> ends;
    farEdge = -1;
    const CodeCharactersEnum opposite = Opposite(kind);
    const VTMatrix* bin = BinaryImage();
    if (opposite == CC_None || !bin || moduleSize < 1.0f)
        return ends;
    const int width = bin->cols();
    const bool after = BodyAfter(kind);
    // Rows cross the pattern's side and the far side: the sides whose middles
    // lie leftmost and rightmost, whatever corner the zone starts at.
    int left = 0, right = 0;
    const auto middleX = [&](int e) { return v[e].x + v[(e + 1) % 4].x; };
    for (int e = 1; e < 4; ++e) {
        if (middleX(e) < middleX(left))
            left = e;
        if (middleX(e) > middleX(right))
            right = e;
    }
    const int nearEdge = after ? left : right;
    if ((nearEdge + 2) % 4 != (after ? right : left))
        return ends;
    const auto byRow = [&](int e, VTPoint_<int>& top, VTPoint_<int>& bottom) {
        top = v[e];
        bottom = v[(e + 1) % 4];
        if (bottom.y < top.y)
            std::swap(top, bottom);
    };
    VTPoint_<int> top, bottom, farTop, farBottom;
    byRow(nearEdge, top, bottom);
    byRow((nearEdge + 2) % 4, farTop, farBottom);
    const int pattern = static_cast<int>(17.0f * moduleSize + 0.5f);
    const int beyond = static_cast<int>(3.0f * moduleSize + 0.5f);
    const bool stop = opposite == CC_PDF417StopPattern || opposite == CC_PDF417ReversedStopPattern;
    const int wideBar = static_cast<int>((stop ? 7.0f : 8.0f) * moduleSize + 0.5f);
    // Forward patterns open with a bar, turned ones with a space.
    const bool forward = opposite == CC_PDF417StartPattern || opposite == CC_PDF417StopPattern;
    const unsigned char colour = forward ? 255 : 0;
    std::vector<std::pair<float, VTPoint_<int>>> found;  // distance from the pattern side, end
    for (int r = 1; r <= kRowsAcross; ++r) {
        const float t = static_cast<float>(r) / (kRowsAcross + 1);
        const VTPoint_<float> near = At(top, bottom, t), far = At(farTop, farBottom, t);
        const int row = static_cast<int>(std::lround((near.y + far.y) / 2));
        if (row < 0 || row >= bin->rows())
            continue;
        int from = after ? static_cast<int>(near.x) + pattern : static_cast<int>(far.x) - beyond;
        const int to = after ? static_cast<int>(far.x) + beyond : static_cast<int>(near.x) - pattern;
        from = std::max(0, from);
        const unsigned char* p = bin->GetMat().ptr<unsigned char>(row);
        int end = -1;
        // The symbol's own pattern is the one nearest the pattern it grew
        // from; a neighbour's lies farther on.
        for (int guard = 0; guard < 16 && from < std::min(to, width - 1); ++guard) {
            int range[2] = {0, 0};
            const CodeCharactersEnum seen = CalcScanRowPDF417CodeCharacter(row, from, to, range, colour, wideBar);
            if (seen == CC_None)
                break;
            if (seen == opposite) {
                if (after) {
                    // The ink run just after the window: a stop pattern's
                    // last bar, or a turned start pattern's wide bar.
                    const int x = range[1] + 1;
                    if (x < width && p[x] == 255)
                        end = RowRunEnd(p, x, width - 1) - 1;
                    break;
                }
                // The ink run just before it: a start pattern's wide bar, or
                // a turned stop pattern's last bar.
                const int x = range[0] - 1;
                if (x >= 0 && p[x] == 255)
                    end = RowRunStart(p, x, 0);
            }
            from = range[1] + 1;
        }
        if (end < 0)
            continue;
        const VTPoint_<int> point(end, row);
        const VTPoint_<int> inner(static_cast<int>(far.x), row);
        found.emplace_back(Across(top, bottom, point, inner), point);
    }
    if (found.size() < 3)
        return ends;
    std::vector<float> distances;
    for (const auto& f : found)
        distances.push_back(f.first);
    std::nth_element(distances.begin(), distances.begin() + static_cast<long>(distances.size() / 2), distances.end());
    const float median = distances[distances.size() / 2];
    for (const auto& f : found)
        if (std::fabs(f.first - median) <= kEndsAgree * moduleSize)
            ends.push_back(f.second);
    if (ends.size() < 3)
        ends.clear();
    else
        farEdge = (nearEdge + 2) % 4;
    return ends;
}

bool KJQPDF417DirectScanLocator::TrimToOppositePatternEnds(KJQ_CodeArea& zone, int farEdge,
                                                           const std::vector<VTPoint_<int>>& ends)
{
    if (ends.size() < 2 || farEdge < 0 || farEdge > 3)
        return false;
    VT_LineSegmentEnhanced* edges = zone.GetEdges();
    const VT_LineSegmentEnhanced old = edges[farEdge];
    const VTPoint_<int> inside = edges[(farEdge + 2) % 4].CalcMiddlePointCoord();
    const float m = std::max(1.0f, zone.moduleSize);
    for (const VTPoint_<int>& p : ends)
        if (Across(old.startPoint, old.endPoint, p, inside) <= kGrownPast * m)
            return false;
    // The side keeps its sense, so the quadrilateral stays as it turns.
    const VTPoint_<int>& a = ends.front();
    const VTPoint_<int>& b = ends.back();
    const long long along = static_cast<long long>(b.x - a.x) * (old.endPoint.x - old.startPoint.x) +
                            static_cast<long long>(b.y - a.y) * (old.endPoint.y - old.startPoint.y);
    edges[farEdge] = along >= 0 ? VT_LineSegmentEnhanced(a, b) : VT_LineSegmentEnhanced(b, a);
    zone.CalcIntersectionsOfEdges();
    if (!zone.IsConvex()) {
        edges[farEdge] = old;
        zone.CalcIntersectionsOfEdges();
        return false;
    }
    zone.angle = zone.GetOrientationAngle();
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
