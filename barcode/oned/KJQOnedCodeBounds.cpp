// Corners of a decoded linear code: from the outermost rows that still show
// the code, the code area's long edges where probes confirm them, trimmed to
// the decoded units.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTQuad.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/RowsAcrossBarsCorners.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
// tan(10 degrees): long edges steeper than this are not the rows' direction.
constexpr float kRowTilt = 0.176f;

// A row bounding the code above or below, with the x range to use at its height. The pointer is
// borrowed from mDecodeRows or mProbeRows, and null means that no row has been found yet.
struct BoundRow {
    const KJQOnedRowDecoder* row = nullptr;
    int midY = 0;
    int left = 0;   // x of the start side (the right side when reversed)
    int right = 0;  // x of the stop side
};

// A start flag alone is not enough: the row needs a start unit, an end unit or the stop flag.
bool HoldsPattern(const KJQOnedRowDecoder& row)
{
    return row.startUnitIdx >= 0 || row.endUnitIdx >= 0 || row.hasStop;
}


// Linear interpolation rounded to whole pixels: t = 0 gives from and t = 1 gives to, so from x =
// 100 to x = 300 a t of 0.15 gives 130.
VTPoint_<int> Along(const VTPoint_<int>& from, const VTPoint_<int>& to, float t)
{
    return VTPoint_<int>(MathUtils::round(static_cast<float>(from.x) + t * static_cast<float>(to.x - from.x)),
                         MathUtils::round(static_cast<float>(from.y) + t * static_cast<float>(to.y - from.y)));
}

}  // namespace

// Writes four points to corners and returns true on every path. When the rows give no usable
// evidence, the code area's own vertices are the answer. Otherwise the outermost matching rows
// form a quadrilateral, whose long sides may be replaced by the area's edges and whose ends are
// then cut back to the decoded units.
bool KJQOnedDecoderBase::FindBarcodeBound(VTPoint_<int>* corners, int minSegments, bool reversed, bool composite)
{
    const KJQ_CodeArea* area = mFromVectorData && mVectorDataCodeArea != nullptr ? mVectorDataCodeArea : mCodeArea;
    // The common fallback, which returns true so that it can end the method directly. Without any
    // area it gives the frame of the whole image.
    const auto areaCorners = [&]() {
        if (area != nullptr) {
            for (int k = 0; k < 4; ++k)
                corners[k] = area->GetVertex(k);
        } else {
            const int w = mBinImage ? mBinImage->cols() : 0, h = mBinImage ? mBinImage->rows() : 0;
            const VTPoint_<int> whole[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
            std::copy(whole, whole + 4, corners);
        }
        return true;
    };
    if (mHasNonStandardInfo || area == nullptr)
        return areaCorners();
    if (mFromVectorData) {
        if (mVectorDataCodeArea == nullptr)
            return areaCorners();
        FindVectorBarcodeBound(corners, reversed);
        return true;
    }
    if (!mBinImage)
        return areaCorners();
    // The rows run along the image's x axis; across the long edges of a
    // tilted area their ends do not give the bars' corners, and the area may
    // be no more than the strip the scan crossed: its long edges grow along
    // the bars instead.
    {
        const VTPoint_<int> a = area->GetVertex(0), b = area->GetVertex(1);
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        // With dx = 200 the limit is 35.2, so a dy of 36 already takes this branch and a dy of 35
        // does not.
        if (static_cast<float>(dy) > kRowTilt * static_cast<float>(dx)) {
            // The second row is given from vertex 3 to vertex 2, so that both run in the same
            // direction along the code.
            const std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> rows = {
                {area->GetVertex(0), area->GetVertex(1)}, {area->GetVertex(3), area->GetVertex(2)}};
            if (RowsAcrossBarsCorners(*mBinImage, rows, MathUtils::round(3.0f * area->moduleSize), corners))
                return true;
            return areaCorners();
        }
    }

    // Segment counts of the rows that show the code.
    long long all = 0, complete = 0;
    int allRows = 0, completeRows = 0;
    for (const auto& row : mDecodeRows) {
        if (!HoldsPattern(*row))
            continue;
        const int count = static_cast<int>(row->segments.size());
        all += count;
        ++allRows;
        if (row->startUnitIdx >= 0 && row->endUnitIdx >= 0 && row->hasStart && row->hasStop) {
            complete += count;
            ++completeRows;
        }
    }
    if (allRows == 0)
        return areaCorners();
    // Rows showing both start and stop set the expected count when there are any; otherwise the
    // average is over all rows with a pattern. The check above keeps allRows from being zero here.
    int expected = static_cast<int>(completeRows > 0 ? complete / completeRows : all / allRows);
    expected = std::max(expected, minSegments);
    // For 60 expected segments these are 42, 78 and 54. The wide pair admits probe rows, while
    // decoded rows must reach the stricter middle value.
    const int lower = MathUtils::round(0.7f * static_cast<float>(expected));
    const int upper = MathUtils::round(1.3f * static_cast<float>(expected));
    const int middle = MathUtils::round(0.9f * static_cast<float>(expected));

    const int W = mBinImage->cols();
    const int poolSize = static_cast<int>(mUnitPool.size());
    // Starts from the row's end points and tightens each side to the start or end unit where its
    // pool and segment indexes are valid, so margins outside the units do not widen the bound.
    const auto describe = [&](const KJQOnedRowDecoder& row) {
        BoundRow b;
        b.row = &row;
        b.midY = (row.startPt.y + row.endPt.y) / 2;
        b.left = row.startPt.x;
        b.right = row.endPt.x;
        const int n = static_cast<int>(row.segments.size());
        if (row.startUnitIdx >= 0 && row.startUnitIdx < poolSize) {
            const int s = mUnitPool[static_cast<size_t>(row.startUnitIdx)].startIdx;
            if (s >= 0 && s < n)
                b.left = row.segments[static_cast<size_t>(s)].startPixel.x;
        }
        if (row.endUnitIdx >= 0 && row.endUnitIdx < poolSize) {
            const int e = mUnitPool[static_cast<size_t>(row.endUnitIdx)].endIdx;
            if (e >= 0 && e < n)
                b.right = CalcSegmentEndPos(row.segments[static_cast<size_t>(e)], reversed);
        }
        return b;
    };

    BoundRow top, bottom;
    // The first row that qualifies sets both top and bottom, so testing top for null afterwards
    // covers bottom as well.
    for (const auto& row : mDecodeRows) {
        if (!HoldsPattern(*row) || !row->aligned || static_cast<int>(row->segments.size()) < middle)
            continue;
        if (top.row == nullptr || row->rowNo < top.row->rowNo)
            top = describe(*row);
        if (bottom.row == nullptr || row->rowNo > bottom.row->rowNo)
            bottom = describe(*row);
    }
    if (top.row == nullptr)
        return areaCorners();

    // Rows beyond the decoded ones that still cross about as many segments.
    for (const auto& row : mProbeRows) {
        const int count = static_cast<int>(row->segments.size());
        if (!HoldsPattern(*row) || count <= lower || count >= upper)
            continue;
        const int midY = (row->startPt.y + row->endPt.y) / 2;
        // A row touching the image's left or right border may be cut off there. It can still
        // extend the height, but the x range found so far is kept.
        const bool inside = row->startPt.x > 0 && row->startPt.x < W - 1 && row->endPt.x > 0 && row->endPt.x < W - 1;
        // The comparison includes equality, so a probe row at the same height as the decoded one
        // takes over, along with its own end points.
        if (row->rowNo >= bottom.row->rowNo) {
            bottom.row = row.get();
            bottom.midY = midY;
            if (inside) {
                bottom.left = row->startPt.x;
                bottom.right = row->endPt.x;
            }
        }
        if (row->rowNo <= top.row->rowNo) {
            top.row = row.get();
            top.midY = midY;
            if (inside) {
                top.left = row->startPt.x;
                top.right = row->endPt.x;
            }
        }
    }
    // Reversed rows start on the right. After the swap, left is the smaller x for both reading
    // directions, which the max, min and crossing tests below rely on.
    if (reversed) {
        std::swap(top.left, top.right);
        std::swap(bottom.left, bottom.right);
    }
    // A small difference is kept as slant. Beyond 20 pixels both rows take the inner value: left
    // ends at 100 and 130 both become 130, while 100 and 110 stay as they are.
    if (std::abs(top.left - bottom.left) > 20)
        top.left = bottom.left = std::max(top.left, bottom.left);
    if (std::abs(top.right - bottom.right) > 20)
        top.right = bottom.right = std::min(top.right, bottom.right);
    const int mid1 = area->GetEdge(1).CalcMiddlePointCoord().x;
    const int mid3 = area->GetEdge(3).CalcMiddlePointCoord().x;
    for (BoundRow* b : {&top, &bottom})
        if (b->left >= b->right) {
            b->left = std::min(mid1, mid3);
            b->right = std::max(mid1, mid3);
        }

    const VTPoint_<int> tl(top.left, top.midY), tr(top.right, top.midY);
    const VTPoint_<int> br(bottom.right, bottom.midY), bl(bottom.left, bottom.midY);
    // The sides run top, right, bottom, left, each beginning where the previous one ends. The
    // bottom line therefore runs from right to left, and the trimming below depends on that
    // direction.
    VT_LineSegmentEnhanced lines[4] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};

    // The code area's long edges where the rows reach them.
    const VT_LineSegmentEnhanced& edge0 = area->GetEdge(0);
    const VT_LineSegmentEnhanced& edge2 = area->GetEdge(2);
    const int y0 = edge0.CalcMiddlePointCoord().y;
    const int y2 = edge2.CalcMiddlePointCoord().y;
    const bool eanUpc = (mBarcodeFormat & ~kEanUpcMask) == 0 && (mBarcodeFormat & kEanUpcMask) != 0;
    // How far a row may lie from a long edge and still confirm it without a probe. With the edges
    // 200 pixels apart it is 24 when an EAN or UPC format is among those set, and 30 otherwise.
    const int I = MathUtils::round(static_cast<float>(std::abs(y0 - y2)) * ((mBarcodeFormat & kEanUpcMask) ? 0.12f : 0.15f));
    const float H = (area->GetEdge(1).GetRealLength() + area->GetEdge(3).GetRealLength()) / 2.0f;
    const bool single = eanUpc && (mBarcodeFormat == BF_EAN_13 || mBarcodeFormat == BF_EAN_8 ||
                                   mBarcodeFormat == BF_UPC_A || mBarcodeFormat == BF_UPC_E);
    // A single EAN or UPC format, or a composite code, demands nine tenths of the expected
    // segments from the probe instead of seven tenths.
    const int probeLower = single || composite ? middle : lower;
    const int module = std::max(1, MathUtils::round(area->moduleSize));
    // An edge is accepted when the row already lies close to it. Otherwise a copy of the edge,
    // shifted three modules along its right normal, must cross a plausible number of runs. The
    // module is at least one pixel, so the probe always leaves the edge itself.
    const auto confirms = [&](const VT_LineSegmentEnhanced& edge, int y, int yEdge) {
        if (std::abs(y - yEdge) < I)
            return true;
        VT_LineSegmentEnhanced moved = edge;
        moved.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, 3 * module);
        const int crossed =
            CountRowRuns(VT_BinaryImageProbeLine::ParameterObject(mBinImage.get(), moved.startPoint, moved.endPoint));
        return crossed > probeLower && crossed < upper;
    };
    // The area's long edges are considered only if no bound row is further from either of them
    // than the mean length of the short edges. The floor of 50 means that an area with short edges
    // of 50 pixels or less keeps the lines taken from the rows.
    const int far = std::max({std::abs(top.midY - y0), std::abs(top.midY - y2), std::abs(bottom.midY - y0),
                              std::abs(bottom.midY - y2), 50});
    if (static_cast<float>(far) < H) {
        // Edge 0 is not necessarily the upper one. The row nearer to it decides whether it may
        // replace the top or the bottom line, and edge 2 takes the opposite role.
        if (std::abs(top.midY - y0) < std::abs(bottom.midY - y0)) {
            if (confirms(edge0, top.midY, y0))
                lines[0] = edge0;
            if (confirms(edge2, bottom.midY, y2))
                lines[2] = edge2;
        } else {
            if (confirms(edge0, bottom.midY, y0))
                lines[2] = edge0;
            if (confirms(edge2, top.midY, y2))
                lines[0] = edge2;
        }
    }
    // Equal heights, as when a single row supplied both bounds, would give a shape without area,
    // so all four edges of the code area are used instead.
    if (lines[0].CalcMiddlePointCoord().y == lines[2].CalcMiddlePointCoord().y)
        for (int k = 0; k < 4; ++k)
            lines[k] = area->GetEdge(k);

    // Trim to the decoded units.
    if (!mDecodeResultUnitIndexes.empty()) {
        // The first and last units of the result carry positions on a scale of 0 to 10000 along
        // the code, which the trimming turns into fractions of the lines.
        const OnedUnit& first = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(mDecodeResultUnitIndexes.back())];
        VT_LineSegmentEnhanced& topLine = lines[0];
        VT_LineSegmentEnhanced& bottomLine = lines[2];
        // Start side: the top line's start and the bottom line's end (mirrored when reversed).
        if (first.status == OUS_START && first.startIdx > 1000) {
            // A start at 1500 cuts 15 percent off the start side of both long lines. Up to 1000
            // nothing is cut, so small offsets leave the corners alone.
            const float t = static_cast<float>(first.startIdx) / 10000.0f;
            if (!reversed) {
                topLine.SetVertices(Along(topLine.startPoint, topLine.endPoint, t), topLine.endPoint);
                bottomLine.SetVertices(bottomLine.startPoint, Along(bottomLine.endPoint, bottomLine.startPoint, t));
                // The short side is rebuilt from the moved ends; left as it was, it would still
                // mark the untrimmed border.
                lines[3] = VT_LineSegmentEnhanced(bottomLine.endPoint, topLine.startPoint);
            } else {
                topLine.SetVertices(topLine.startPoint, Along(topLine.endPoint, topLine.startPoint, t));
                bottomLine.SetVertices(Along(bottomLine.startPoint, bottomLine.endPoint, t), bottomLine.endPoint);
                lines[1] = VT_LineSegmentEnhanced(topLine.endPoint, bottomLine.startPoint);
            }
        }
        if (last.status == OUS_STOP && last.endIdx <= 8999) {
            // The mirror case at the stop side: an end at 8500 gives t = 0.15, and from 9000 on
            // the line is kept whole.
            const float t = static_cast<float>(10000 - last.endIdx) / 10000.0f;
            if (!reversed) {
                topLine.SetVertices(topLine.startPoint, Along(topLine.endPoint, topLine.startPoint, t));
                bottomLine.SetVertices(Along(bottomLine.startPoint, bottomLine.endPoint, t), bottomLine.endPoint);
                lines[1] = VT_LineSegmentEnhanced(topLine.endPoint, bottomLine.startPoint);
            } else {
                topLine.SetVertices(Along(topLine.startPoint, topLine.endPoint, t), topLine.endPoint);
                bottomLine.SetVertices(bottomLine.startPoint, Along(bottomLine.endPoint, bottomLine.startPoint, t));
                lines[3] = VT_LineSegmentEnhanced(bottomLine.endPoint, topLine.startPoint);
            }
        }
    }

    const VT_Quad quad(lines);
    const int order[4] = {0, 1, 2, 3};
    const int turned[4] = {2, 3, 0, 1};
    // For a reversed code the vertices are handed out starting from the opposite one, which turns
    // the order by half a round and keeps its winding.
    for (int k = 0; k < 4; ++k)
        corners[k] = quad.GetVertex(reversed ? turned[k] : order[k]);
    return true;
}

// Samples rows strictly between fromRow and toRow, upward in row number from fromRow for direction
// 1 and downward from toRow for -1. It returns the middle y of the first row whose segment count
// fits, and 0 when none does or the direction is neither value.
int KJQOnedDecoderBase::ExtendBoundOutside(int fromRow, int toRow, int direction, int expectedSegments, bool reversed)
{
    const int span = toRow - fromRow;
    int divisor = 16;
    int step = std::max(3, span / divisor);
    // The divisor doubles until the step is at most 10 or the divisor reaches 64. A span of 400
    // gives 25, then 12, then 6. The minimum of 3 also guarantees that the loop below advances and
    // ends.
    while (step > 10 && divisor < 64) {
        divisor *= 2;
        step = std::max(3, span / divisor);
    }
    if (direction != 1 && direction != -1)
        return 0;
    const float low = 0.9f * static_cast<float>(expectedSegments);
    const float high = 1.1f * static_cast<float>(expectedSegments);
    for (int k = 1;; ++k) {
        const int rowNo = direction == 1 ? fromRow + k * step : toRow - k * step;
        if (direction == 1 ? rowNo >= toRow : rowNo <= fromRow)
            break;
        VTRef<KJQOnedRowDecoder> row = CreateRowDecoder(rowNo, reversed);
        const float count = static_cast<float>(row->segments.size());
        // Both limits are exclusive: for 60 expected segments, counts from 55 to 65 are accepted.
        if (count > low && count < high)
            return (row->startPt.y + row->endPt.y) / 2;
    }
    return 0;
}

// Grows the area in place. Edges 0 and 2 move outward step by step while the line under them is
// still busy, then edges 1 and 3 move one step each. The area is unchanged when there is no image
// or the step comes out as zero.
void KJQOnedDecoderBase::ExpandCodeAreaForText(KJQ_CodeArea& area, const VTMatrix* image)
{
    if (image == nullptr)
        return;
    const int w = image->cols(), h = image->rows();
    const auto inside = [&](const VTPoint_<int>* v) {
        for (int k = 0; k < 4; ++k)
            if (v[k].x < 0 || v[k].x >= w || v[k].y < 0 || v[k].y >= h)
                return false;
        return true;
    };
    const float d1 = area.GetEdge(0).GetRealLength();
    const float d2 = area.GetEdge(2).GetRealLength();
    // A tenth of the mean length of edges 0 and 2, rounded down: lengths of 204 and 200 give 20. A
    // mean below 10 pixels gives no step at all.
    const int step = static_cast<int>(0.1f * static_cast<float>(static_cast<int>((d1 + d2) / 2.0f)));
    if (step <= 0)
        return;
    const float maxMove = 10.0f * area.moduleSize;
    // Moves one edge and the vertices with it (the plain intersection: the
    // code area's own one clamps into the image); false when a vertex left it.
    const auto translate = [&](VT_Quad_Edge_Index edge) {
        // The old vertices are kept so that a step leaving the image can be undone whole; the area
        // then stays at its last position inside.
        VTPoint_<int> before[4];
        area.GetVertices(before, 4);
        area.TranslateEdge(edge, VQETD_OUTWARD, step);
        area.VT_Quad::CalcIntersectionsOfEdges();
        VTPoint_<int> after[4];
        area.GetVertices(after, 4);
        const bool ok = inside(after);
        area.SetVertices(ok ? after : before);
        return ok;
    };
    for (VT_Quad_Edge_Index edge : {VQEI_EDGE_0, VQEI_EDGE_2}) {
        int moved = 0;
        while (translate(edge)) {
            moved += step;
            const VT_LineSegmentEnhanced& e = area.GetEdge(edge);
            const VT_BinaryImageProbeLine line(VT_BinaryImageProbeLine::ParameterObject(image, e.startPoint, e.endPoint), 0);
            // The test follows the move, so the limit can be overshot by up to one step. With a
            // module of 2 the limit is 20, and steps of 15 stop at 30. A line of 20 segments or
            // fewer ends the growth earlier.
            if (line.GetSegmentInfoVector().size() <= 20 || static_cast<float>(moved) > maxMove)
                break;
        }
    }
    // The results can be ignored, since a step that would leave the image has already been rolled
    // back.
    translate(VQEI_EDGE_1);
    translate(VQEI_EDGE_3);
}

}  // namespace kjq
}  // namespace veltrosan
