// Corners of a code decoded from width vectors: the vector code area's long
// edges cut to the code and grown along the bars while they still cross the
// code, closed at the outermost start and stop patterns the vectors show.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "ostrune/MathUtils.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/RowsAcrossBarsCorners.h"

namespace veltrosan {
namespace kjq {

namespace {

VTPoint_<float> Direction(const VT_LineSegmentEnhanced& line)
{
    const float dx = static_cast<float>(line.endPoint.x - line.startPoint.x);
    const float dy = static_cast<float>(line.endPoint.y - line.startPoint.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    return length > 0.0f ? VTPoint_<float>(dx / length, dy / length) : VTPoint_<float>(0.0f, 0.0f);
}

VTPoint_<int> Moved(const VTPoint_<int>& p, const VTPoint_<float>& u, float distance)
{
    return VTPoint_<int>(MathUtils::round(static_cast<float>(p.x) + u.x * distance),
                         MathUtils::round(static_cast<float>(p.y) + u.y * distance));
}

// Cuts the two ends of line inward; a line too short for both stays whole.
void Shorten(VT_LineSegmentEnhanced& line, int atStart, int atEnd)
{
    if (atStart + atEnd >= line.GetRealLength() - 1.0f)
        return;
    const VTPoint_<float> u = Direction(line);
    line.SetVertices(Moved(line.startPoint, u, static_cast<float>(atStart)),
                     Moved(line.endPoint, u, -static_cast<float>(atEnd)));
}

VTPoint_<int> OnLine(const VT_LineSegmentEnhanced& line, const VTPoint_<int>& p)
{
    VTPoint_<int> out;
    line.CalcProjectionPtOfLine(p, out);
    return out;
}

}  // namespace

void KJQOnedDecoderBase::FindVectorBarcodeBound(VTPoint_<int>* corners, bool reversed)
{
    const KJQ_CodeArea* area = mVectorDataCodeArea;
    if (area == nullptr)
        return;
    for (int k = 0; k < 4; ++k)
        corners[k] = area->GetVertex(k);

    // Quiet zones and pattern ends of the vectors, mapped onto their lines:
    // offset 0 lies at a line's first end, at its second for reversed widths.
    const int poolSize = static_cast<int>(mUnitPool.size());
    const VT_LineSegmentEnhanced& edge0 = area->GetEdge(0);
    const VTPoint_<float> u = Direction(edge0);
    const auto along = [&](const VTPoint_<int>& p) {
        return static_cast<float>(p.x - edge0.startPoint.x) * u.x + static_cast<float>(p.y - edge0.startPoint.y) * u.y;
    };
    long long before = 0, after = 0;
    int starts = 0, stops = 0;
    bool haveStart = false, haveStop = false;
    VTPoint_<int> startPoint, stopPoint;
    for (const VTRef<KJQOnedRowDecoder>& rowRef : mDecodeRows) {
        const KJQOnedRowDecoder& row = *rowRef;
        const auto line = std::find_if(mVectorLines.begin(), mVectorLines.end(),
                                       [&](const VectorLine& l) { return l.rowNo == row.rowNo; });
        const int n = static_cast<int>(row.segments.size());
        if (line == mVectorLines.end() || n == 0)
            continue;
        const int first = row.segments.front().startPixel.x;
        const int last = row.segments.back().endPixel.x;
        const VTPoint_<int>& origin = reversed ? line->second : line->first;
        const VTPoint_<int>& end = reversed ? line->first : line->second;
        const auto onRow = [&](int x) {
            const float t = last > first ? static_cast<float>(x - first) / static_cast<float>(last - first) : 0.0f;
            return VTPoint_<int>(MathUtils::round(static_cast<float>(origin.x) + t * static_cast<float>(end.x - origin.x)),
                                 MathUtils::round(static_cast<float>(origin.y) + t * static_cast<float>(end.y - origin.y)));
        };
        if (row.startUnitIdx >= 0 && row.startUnitIdx < poolSize) {
            const int s = mUnitPool[static_cast<size_t>(row.startUnitIdx)].startIdx;
            if (s >= 0 && s < n) {
                const int x = row.segments[static_cast<size_t>(s)].startPixel.x;
                before += x - first;
                ++starts;
                // The outermost start: nearest the first vertex, the second when reversed.
                const VTPoint_<int> p = onRow(x);
                if (!haveStart || (reversed ? along(p) > along(startPoint) : along(p) < along(startPoint)))
                    startPoint = p;
                haveStart = true;
            }
        }
        if (row.endUnitIdx >= 0 && row.endUnitIdx < poolSize) {
            const int e = mUnitPool[static_cast<size_t>(row.endUnitIdx)].endIdx;
            if (e >= 0 && e < n) {
                const int x = row.segments[static_cast<size_t>(e)].endPixel.x;
                after += last - x;
                ++stops;
                const VTPoint_<int> p = onRow(x);
                if (!haveStop || (reversed ? along(p) < along(stopPoint) : along(p) > along(stopPoint)))
                    stopPoint = p;
                haveStop = true;
            }
        }
    }
    const int quietBefore = starts > 0 ? static_cast<int>(before / starts) : 0;
    const int quietAfter = stops > 0 ? static_cast<int>(after / stops) : 0;

    // Edge 0 runs from the start side, edge 2 back to it (mirrored when reversed).
    VT_LineSegmentEnhanced top = edge0;
    VT_LineSegmentEnhanced bottom = area->GetEdge(2);
    Shorten(top, reversed ? quietAfter : quietBefore, reversed ? quietBefore : quietAfter);
    Shorten(bottom, reversed ? quietBefore : quietAfter, reversed ? quietAfter : quietBefore);

    // The vectors crossed only a strip of the bars: both long edges grow
    // along the bars while they cross about as many runs. Edge 2 runs back,
    // so its ends go in swapped.
    if (mVectorDataImage != nullptr && !mVectorDataImage->empty()) {
        const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> rows = {{top.startPoint, top.endPoint},
                                                                           {bottom.endPoint, bottom.startPoint}};
        VTPoint_<int> grown[4];
        if (RowsAcrossBarsCorners(*mVectorDataImage, rows, MathUtils::round(3.0f * area->moduleSize), grown)) {
            top = VT_LineSegmentEnhanced(grown[0], grown[1]);
            bottom = VT_LineSegmentEnhanced(grown[2], grown[3]);
        }
    }

    // Geometric left is the first vertex's side: the start's, the stop's when reversed.
    const VTPoint_<int> left = haveStart && !reversed ? startPoint
                               : haveStop && reversed ? stopPoint
                                                      : top.startPoint;
    const VTPoint_<int> right = haveStop && !reversed ? stopPoint
                                : haveStart && reversed ? startPoint
                                                        : top.endPoint;
    const VTPoint_<int> quad[4] = {OnLine(top, left), OnLine(top, right), OnLine(bottom, right), OnLine(bottom, left)};
    for (int k = 0; k < 4; ++k)
        corners[k] = quad[reversed ? (k + 2) % 4 : k];
}

}  // namespace kjq
}  // namespace veltrosan
