// Region boxes, boundary trimming and merging of the block-statistics locator.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

namespace {

// Axis-aligned box held as centre and half extents, which turns the gap and overlap tests of the
// merge loops into plain subtractions. Area() multiplies the halves, so it gives about a quarter
// of the real area; that is enough because areas are only compared with each other.
struct AxisBox {
    int cx, cy, hw, hh;
    long long Area() const { return static_cast<long long>(hw) * hh; }
    // Shared edges count as contained, so two equal boxes contain each other. The merge loops
    // still keep one of them, since they erase a single region per match.
    bool Contains(const AxisBox& o) const
    {
        return cx - hw <= o.cx - o.hw && cy - hh <= o.cy - o.hh && o.cx + o.hw <= cx + hw && o.cy + o.hh <= cy + hh;
    }
};

// Reads only vertices 0 and 2, so the region must be upright with its top-left corner first.
// Halves round down: x from 0 to 33 gives centre 16 and half width 16, hence a right edge of 32.
AxisBox BoxFromDiagonal(const VT_RegionOfInterest& r)
{
    const VTPoint_<int>& a = r.GetVertex(0);
    const VTPoint_<int>& b = r.GetVertex(2);
    return {(a.x + b.x) >> 1, (a.y + b.y) >> 1, (b.x - a.x) >> 1, (b.y - a.y) >> 1};
}

// Takes the outermost of the two vertices on each side, so a slightly tilted region still yields a
// box around all four corners.
AxisBox BoxFromAllVertices(const VT_RegionOfInterest& r)
{
    const VTPoint_<int>* v = r.GetVertices();
    const int left = std::min(v[0].x, v[3].x), right = std::max(v[1].x, v[2].x);
    const int top = std::min(v[0].y, v[1].y), bottom = std::max(v[2].y, v[3].y);
    return {(left + right) >> 1, (top + bottom) >> 1, (right - left) >> 1, (bottom - top) >> 1};
}

// Also leaves the corners in box, clockwise from the top left, so that the caller can measure the
// fill rate of the union before it decides to keep it. The caller has to set thresholdHint if it
// needs one.
VTRef<VT_RegionOfInterest> UnionRegion(const AxisBox& a, const AxisBox& b, VTPoint_<int>* box)
{
    const int left = std::min(a.cx - a.hw, b.cx - b.hw), top = std::min(a.cy - a.hh, b.cy - b.hh);
    const int right = std::max(a.cx + a.hw, b.cx + b.hw), bottom = std::max(a.cy + a.hh, b.cy + b.hh);
    box[0] = VTPoint_<int>(left, top);
    box[1] = VTPoint_<int>(right, top);
    box[2] = VTPoint_<int>(right, bottom);
    box[3] = VTPoint_<int>(left, bottom);
    return VTRef<VT_RegionOfInterest>(new VT_RegionOfInterest(box));
}

}  // namespace

// rect holds first row, last row, first column, last column in blocks, both ends included, hence
// the +1 on the far side. With 32-pixel blocks and no margin, {1, 2, 0, 3} becomes x 0 to 128 and
// y 32 to 96, then is clamped to the last pixel of the image.
void KJQStatisticLocatorBasedOnPixelValue::BoxOfRect(const int* rect, int margin, VTPoint_<int>* box) const
{
    const int bs = m_blockSize;
    const int x0 = std::max(0, rect[2] * bs - margin), y0 = std::max(0, rect[0] * bs - margin);
    const int x1 = std::min((rect[3] + 1) * bs + margin, m_image->cols() - 1);
    const int y1 = std::min((rect[1] + 1) * bs + margin, m_image->rows() - 1);
    box[0] = VTPoint_<int>(x0, y0);
    box[1] = VTPoint_<int>(x1, y0);
    box[2] = VTPoint_<int>(x1, y1);
    box[3] = VTPoint_<int>(x0, y1);
}

// Takes its vector by value because it sorts and shortens it. Returns -1 when there are no values.
int KJQStatisticLocatorBasedOnPixelValue::CalcThresholdHint(std::vector<int> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const int q = values[static_cast<size_t>(0.4 * static_cast<double>(values.size()))];
    // Cuts off bright outliers more than 30 above the 40% value. That value itself has difference
    // 0 and stays, so the vector cannot run empty and the index below is valid.
    while (!values.empty() && values.back() - q > 30)
        values.pop_back();
    return values[static_cast<size_t>(0.85 * static_cast<double>(values.size()))] + 15;
}

// The hint comes from m_blockValues, so the caller must have filled that with the blocks of this
// very rect beforehand.
void KJQStatisticLocatorBasedOnPixelValue::PushBackLocationInfo(RegionList& out, const int* rect, int margin)
{
    VTPoint_<int> box[4];
    BoxOfRect(rect, margin, box);
    int hues[2][2] = {{0, 0}, {0, 0}};
    if (m_isHsvMode && m_findAccurateBoundary && !FindBoundaryInHSVMode(box, hues, rect, true))
        return;
    VTRef<VT_RegionOfInterest> region(new VT_RegionOfInterest(box));
    region->thresholdHint = CalcThresholdHint(m_blockValues);
    // Very large HSV regions need a second check. With limits of 400 and 300 in entries 1 and 3 it
    // starts above 0.445 * 120000 = 53400; the product is taken in double because an open limit
    // may be INT_MAX.
    if (m_isHsvMode && m_findAccurateBoundary && m_sizeRanges &&
        region->GetArea() > 0.445 * (static_cast<double>(m_sizeRanges[1]) * m_sizeRanges[3]) &&
        !CheckLargeHsvRegion(*region, out, hues))
        return;
    out.push_back(region);
}

void KJQStatisticLocatorBasedOnPixelValue::PushTheWholeLocationInfo(RegionList& out) const
{
    const int w = m_image->cols(), h = m_image->rows();
    const VTPoint_<int> box[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    out.push_back(VTRef<VT_RegionOfInterest>(new VT_RegionOfInterest(box)));
}

// Percentage, 0 to 100, of the blocks under the box that carry the current Label(). The far row
// and column are excluded here, matching BoxOfRect, whose far edge is the start of the next block:
// y 32 to 96 with 32-pixel blocks covers rows 1 and 2. A box that covers no whole step of the grid
// gives 0.
int KJQStatisticLocatorBasedOnPixelValue::CalcVaildAreaRate(const VTPoint_<int>* points) const
{
    const int bs = m_blockSize;
    const int r0 = std::max(points[0].y / bs, 0), r1 = std::min(points[2].y / bs, LevelRows(0));
    const int c0 = std::max(points[0].x / bs, 0), c1 = std::min(points[2].x / bs, LevelCols(0));
    if (r1 <= r0 || c1 <= c0)
        return 0;
    int n = 0;
    for (int y = r0; y < r1; ++y)
        for (int x = c0; x < c1; ++x)
            if (m_levelGrid[0][y][x].regionLabel == Label())
                ++n;
    const float quotient = static_cast<float>(n) / static_cast<float>((r1 - r0) * (c1 - c0));
    return static_cast<int>(static_cast<double>(quotient) * 100.0);
}

// Marks the same half-open block range that CalcVaildAreaRate counts. The number is one ahead of
// m_regionCounter, which is not advanced here.
void KJQStatisticLocatorBasedOnPixelValue::IdentifyUsedSpatialBlockByAraePts(const VTPoint_<int>* points)
{
    const int bs = m_blockSize;
    const int r0 = std::max(points[0].y / bs, 0), r1 = std::min(points[2].y / bs, LevelRows(0));
    const int c0 = std::max(points[0].x / bs, 0), c1 = std::min(points[2].x / bs, LevelCols(0));
    for (int y = r0; y < r1; ++y)
        for (int x = c0; x < c1; ++x) {
            m_levelGrid[0][y][x].regionLabel = Label();
            m_levelGrid[0][y][x].regionNumber = m_regionCounter + 1;
        }
}

// Both ends are included and nothing is clamped, so the range must already lie inside the level 0
// grid.
int KJQStatisticLocatorBasedOnPixelValue::MatchedBlocksInRow(int y, int c0, int c1) const
{
    int n = 0;
    for (int x = c0; x <= c1; ++x)
        n += (m_levelGrid[0][y][x].matchBits & Bit()) ? 1 : 0;
    return n;
}

int KJQStatisticLocatorBasedOnPixelValue::MatchedBlocksInColumn(int x, int r0, int r1) const
{
    int n = 0;
    for (int y = r0; y <= r1; ++y)
        n += (m_levelGrid[0][y][x].matchBits & Bit()) ? 1 : 0;
    return n;
}

namespace {

// Walks the lines from `from` to `to` (step +1 or -1) until `needed` dense
// lines follow each other; the edge moves just past every sparse line met.
template <typename Dense>
int EdgeAfterSparseLines(int edge, int from, int to, int step, int needed, Dense dense)
{
    int run = 0;
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
        if (!dense(i)) {
            edge = i + step;
            run = 0;
        } else if (++run >= needed) {
            break;
        }
    }
    return edge;
}

// Drops sparse lines from both ends of [low, high]; true when any went.
template <typename Sparse>
bool TrimSparseEnds(int& low, int& high, Sparse sparse)
{
    bool trimmed = false;
    while (low <= high && sparse(low)) {
        ++low;
        trimmed = true;
    }
    while (high >= low && sparse(high)) {
        --high;
        trimmed = true;
    }
    return trimmed;
}

}  // namespace

// Moves each side inwards past sparse lines. All four sides are judged against the original
// extents, so the result does not depend on the order in which they are trimmed.
void KJQStatisticLocatorBasedOnPixelValue::DealWithBoundaryNonStandardBlocks(int* rect) const
{
    const int r0 = rect[0], r1 = rect[1], c0 = rect[2], c1 = rect[3];
    // Dense means more than a quarter of the line matches: with 10 columns the limit is 2, so 3
    // matched blocks are needed.
    auto rowDense = [&](int y) { return MatchedBlocksInRow(y, c0, c1) > ((c1 - c0 + 1) >> 2); };
    auto colDense = [&](int x) { return MatchedBlocksInColumn(x, r0, r1) > ((r1 - r0 + 1) >> 2); };
    const int needRows = r1 - r0 > 9 ? 3 : 2;
    rect[0] = EdgeAfterSparseLines(rect[0], r0, r1, 1, needRows, rowDense);
    rect[1] = EdgeAfterSparseLines(rect[1], r1, r0, -1, needRows, rowDense);
    rect[2] = EdgeAfterSparseLines(rect[2], c0, c1, 1, 2, colDense);
    rect[3] = EdgeAfterSparseLines(rect[3], c1, c0, -1, 2, colDense);
    // Opposite edges have crossed, which happens when too few lines are dense. The untouched
    // rectangle is better than an empty one.
    if (rect[1] < rect[0] || rect[3] < rect[2]) {
        rect[0] = r0;
        rect[1] = r1;
        rect[2] = c0;
        rect[3] = c1;
    }
}

// A column must have more than 72% of its blocks matched to stay: with 10 rows the limit is 7, so
// 8 are needed. When no column qualifies, rect[2] ends up greater than rect[3] and the caller has
// to handle that.
bool KJQStatisticLocatorBasedOnPixelValue::DealWithColBoundaryNonStandardBlocksStrictly(int* rect) const
{
    const int n = static_cast<int>((rect[1] - rect[0] + 1) * 0.72);
    return TrimSparseEnds(rect[2], rect[3], [&](int x) { return MatchedBlocksInColumn(x, rect[0], rect[1]) <= n; });
}

// Same trimming for rows, with a limit of 25% of the current width. Since the width enters the
// limit, trimming columns first can change which rows go.
bool KJQStatisticLocatorBasedOnPixelValue::DealWithRowBoundaryNonStandardBlocksStrictly(int* rect) const
{
    const int n = static_cast<int>((rect[3] - rect[2] + 1) * 0.25);
    return TrimSparseEnds(rect[0], rect[1], [&](int y) { return MatchedBlocksInRow(y, rect[2], rect[3]) <= n; });
}

// Within each colour, drops regions lying inside another and joins near, roughly aligned ones.
// Each erase or merge makes the vector one shorter, so starting over after a merge still
// terminates.
void KJQStatisticLocatorBasedOnPixelValue::OriginCombineLocation(RegionOfInterestGroups& out, int dist)
{
    const int searched = m_colourIndex;
    for (size_t colour = 0; colour < out.size(); ++colour) {
        // Fill rates count the blocks of this vector's own colour.
        m_colourIndex = static_cast<int>(colour);
        RegionList& v = out[colour];
        size_t i = 0;
        while (i < v.size()) {
            const AxisBox bi = BoxFromDiagonal(*v[i]);
            bool removed = false, restarted = false;
            for (size_t j = 0; j < v.size(); ++j) {
                // Regions whose hints differ by more than 20 are left apart, even when one
                // encloses the other.
                if (j == i || std::abs(v[j]->thresholdHint - v[i]->thresholdHint) > 20)
                    continue;
                const AxisBox bj = BoxFromDiagonal(*v[j]);
                if (bj.Contains(bi)) {
                    v.erase(v.begin() + static_cast<long>(i));
                    removed = true;
                    break;
                }
                const int dx = std::abs(bj.cx - bi.cx), dy = std::abs(bj.cy - bi.cy);
                // A positive gap is the clear space between the boxes on that axis, a negative one
                // their overlap. Centres 120 apart with half widths of 50 each leave a gap of 20.
                const int gapX = dx - bi.hw - bj.hw, gapY = dy - bi.hh - bj.hh;
                const long long small = std::min(bi.Area(), bj.Area()), large = std::max(bi.Area(), bj.Area());
                // A separate box under a sixteenth of the other's area is not worth stretching the
                // large one for.
                if ((gapX > 0 || gapY > 0) && small < (large >> 4))
                    continue;
                if (std::max(gapX, gapY) <= 4 * dist && (dx <= dist || dy <= dist)) {
                    VTPoint_<int> box[4];
                    VTRef<VT_RegionOfInterest> merged = UnionRegion(bi, bj, box);
                    const VT_RegionOfInterest& larger = bj.Area() > bi.Area() ? *v[j] : *v[i];
                    // The union must stay at least 70% as well filled as the larger part;
                    // otherwise it would take in too much foreign background. If the larger part
                    // has 80, the union needs 56.
                    if (CalcVaildAreaRate(box) >= 0.7 * CalcVaildAreaRate(larger.GetVertices())) {
                        merged->thresholdHint = (v[i]->thresholdHint + v[j]->thresholdHint) >> 1;
                        // The higher index goes first, because erasing the lower one would shift
                        // it.
                        v.erase(v.begin() + static_cast<long>(std::max(i, j)));
                        v.erase(v.begin() + static_cast<long>(std::min(i, j)));
                        v.push_back(merged);
                        restarted = true;
                        break;
                    }
                }
            }
            // The merged box may now reach regions already passed, so the scan starts over. After
            // a plain removal i stays, as the next region has moved into its slot.
            if (restarted)
                i = 0;
            else if (!removed)
                ++i;
        }
    }
    m_colourIndex = searched;
}

// Stricter than OriginCombineLocation: boxes must touch or overlap, hints are ignored, and the
// merged region gets no averaged hint. The fill rate is counted for whatever colour is current.
void KJQStatisticLocatorBasedOnPixelValue::BinaryCombineLocation(RegionList& v)
{
    const int bs = m_blockSize;
    size_t i = 0;
    while (i < v.size()) {
        const AxisBox bi = BoxFromAllVertices(*v[i]);
        bool removed = false, restarted = false;
        for (size_t j = 0; j < v.size(); ++j) {
            if (j == i)
                continue;
            const AxisBox bj = BoxFromAllVertices(*v[j]);
            if (bj.Contains(bi)) {
                v.erase(v.begin() + static_cast<long>(i));
                removed = true;
                break;
            }
            // Nearly square means the short side exceeds 80% of the long one. Two such boxes are
            // taken as complete regions and never joined.
            auto square = [](const AxisBox& b) {
                return 0.8 * std::max(b.hw, b.hh) < std::min(b.hw, b.hh);
            };
            if (square(bi) && square(bj))
                continue;
            const int dx = std::abs(bj.cx - bi.cx), dy = std::abs(bj.cy - bi.cy);
            const int gapX = dx - bi.hw - bj.hw, gapY = dy - bi.hh - bj.hh;
            if (!(gapX < 1 && gapY < 1))
                continue;
            int s = 0, p = 0;
            // The boxes overlap more in x than in y, so they are stacked. They are joined only if
            // the larger half height is at least the larger half width; the branch below mirrors
            // this for boxes side by side.
            if (gapX < gapY && std::max(bi.hw, bj.hw) <= std::max(bi.hh, bj.hh)) {
                const AxisBox& narrow = bi.hw >= bj.hw ? bj : bi;
                const AxisBox& wide = bi.hw >= bj.hw ? bi : bj;
                s = (2 * narrow.hw) & ~1;
                // s is the full width of the narrow box and the other value a half width, so this
                // rejects a wide box more than twice as wide.
                if (std::max(bi.hw, bj.hw) > s)
                    continue;
                // p is how far the narrow box sticks out past the wide one, both sides added.
                p = std::max(0, (wide.cx - wide.hw) - (narrow.cx - narrow.hw)) +
                    std::max(0, (narrow.cx + narrow.hw) - (wide.cx + wide.hw));
            } else if (gapX >= gapY && std::max(bi.hh, bj.hh) <= std::max(bi.hw, bj.hw)) {
                const AxisBox& low = bi.hh >= bj.hh ? bj : bi;
                const AxisBox& tall = bi.hh >= bj.hh ? bi : bj;
                s = (2 * low.hh) & ~1;
                if (std::max(bi.hh, bj.hh) > s)
                    continue;
                p = std::max(0, (tall.cy - tall.hh) - (low.cy - low.hh)) +
                    std::max(0, (low.cy + low.hh) - (tall.cy + tall.hh));
            } else {
                continue;
            }
            if (dx > (bs >> 1) && dy > (bs >> 1)) {
                if (gapX == gapY)
                    continue;
                // The permitted overhang shrinks as the boxes grow. With 16-pixel blocks, s = 16
                // gives f = 0.75 and allows 12 pixels; s = 64 falls to the floor of 0.2 and allows
                // 12.8.
                const double f = std::max(0.2, 1.0 - (static_cast<double>(s) / bs) * 0.25);
                if (p > s * f)
                    continue;
            }
            VTPoint_<int> box[4];
            VTRef<VT_RegionOfInterest> merged = UnionRegion(bi, bj, box);
            const VT_RegionOfInterest& larger = bi.Area() < bj.Area() ? *v[j] : *v[i];
            if (CalcVaildAreaRate(box) >= 0.75 * CalcVaildAreaRate(larger.GetVertices())) {
                v.erase(v.begin() + static_cast<long>(std::max(i, j)));
                v.erase(v.begin() + static_cast<long>(std::min(i, j)));
                v.push_back(merged);
                restarted = true;
                break;
            }
        }
        if (restarted)
            i = 0;
        else if (!removed)
            ++i;
    }
}

}  // namespace veltrosan
