// Pixel-accurate sides of hue regions.
#include <algorithm>
#include <vector>

#include "falvex/VTStatisticalIndicator.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "graph/predetection/KJQStatisticLocatorBasedOnPixelValue.h"

namespace veltrosan {

namespace {

// A negative hue is CalcHueValue's mark for a pixel too dark or too pale to have a usable hue, so
// it must fail before the wrapped test, where -1 <= hi would accept it. A window with hi below lo
// crosses the red end of the hue circle: lo 254 and hi 6 accept 254, 255 and 0 to 6.
bool InWindow(int h, int lo, int hi)
{
    if (h < 0)
        return false;
    return hi < lo ? (h >= lo || h <= hi) : (h >= lo && h <= hi);
}

// Gives the nine hues centred on g, for g from 0 to 255. Each end wraps by itself, which is what
// produces the hi < lo form InWindow understands: g = 2 gives 254 to 6, and g = 253 gives 249 to
// 1.
void Window(int g, int& lo, int& hi)
{
    lo = g - 4;
    if (lo < 0)
        lo += 256;
    hi = g + 4;
    if (hi > 255)
        hi -= 256;
}

}  // namespace

// Takes channels scaled to 0..1 and returns the hue on a 0..255 circle, or -1 when the pixel is
// too dark or too weakly coloured. Pure green has hue 120, so 120 * 255 / 360 + 0.5 truncates to
// 85.
int KJQStatisticLocatorBasedOnPixelValue::CalcHueValue(float r, float g, float b)
{
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const float d = mx - mn;
    float hue = 0.0f, sat = 0.0f;
    // Grey and black pixels skip this block, which avoids dividing by a zero d or mx. Their
    // saturation stays 0, so the test below turns them into -1.
    if (d >= 0.00001f) {
        sat = d / mx;
        if (mx == r)
            hue = 60.0f * (g - b) / d;
        else if (mx == g)
            hue = 120.0f + 60.0f * (b - r) / d;
        else
            hue = 240.0f + 60.0f * (r - g) / d;
        // Reds with more blue than green come out negative: -20 becomes 340, which scales to 241.
        // Hues just below and just above pure red therefore land at opposite ends of the range,
        // which is why windows have to wrap.
        if (hue < 0.0f)
            hue += 360.0f;
    }
    if (!(mx * 255.0f > 50.0f && sat * 255.0f > 70.0f))
        return -1;
    return static_cast<int>(hue * 255.0f / 360.0f + 0.5f);
}

// Counts the pixels of one row whose hue lies in the window. The span starts at x0 and excludes x0
// + count; it is clipped to the image, and a row outside the image counts as 0, so callers may
// probe beyond the border.
int KJQStatisticLocatorBasedOnPixelValue::CalcGoodHuePixelNumWhenUsingRow(int row, int x0, int count, int lo, int hi) const
{
    const cv::Mat& m = m_image->GetMat();
    if (row < 0 || row >= m.rows)
        return 0;
    int n = 0;
    const unsigned char* p = m.ptr<unsigned char>(row);
    for (int x = std::max(0, x0); x < std::min(m.cols, x0 + count); ++x) {
        const unsigned char* px = p + 3 * x;
        // Pixels are read as three bytes in blue, green, red order, hence the reversed indices for
        // CalcHueValue.
        n += InWindow(CalcHueValue(px[2] / 255.0f, px[1] / 255.0f, px[0] / 255.0f), lo, hi) ? 1 : 0;
    }
    return n;
}

// Column counterpart of the row count, but y1 is the last row included, not a length. Callers must
// pass an end row here and a count there.
int KJQStatisticLocatorBasedOnPixelValue::CalcGoodHuePixelNumWhenUsingCol(int col, int y0, int y1, int lo, int hi) const
{
    const cv::Mat& m = m_image->GetMat();
    if (col < 0 || col >= m.cols)
        return 0;
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(m.rows - 1, y1); ++y) {
        const unsigned char* px = m.ptr<unsigned char>(y) + 3 * col;
        n += InWindow(CalcHueValue(px[2] / 255.0f, px[1] / 255.0f, px[0] / 255.0f), lo, hi) ? 1 : 0;
    }
    return n;
}

// Adds each channel's sum to what sums already holds, so the caller has to zero the three entries
// first. A row outside the image leaves them untouched. The channel order is that of the pixel
// bytes.
void KJQStatisticLocatorBasedOnPixelValue::CalcTotPixelValueWhenUsingRow(int row, int x0, int count, int* sums) const
{
    const cv::Mat& m = m_image->GetMat();
    if (row < 0 || row >= m.rows)
        return;
    const unsigned char* p = m.ptr<unsigned char>(row);
    for (int x = std::max(0, x0); x < std::min(m.cols, x0 + count); ++x) {
        for (int c = 0; c < 3; ++c)
            sums[c] += p[3 * x + c];
    }
}

void KJQStatisticLocatorBasedOnPixelValue::CalcTotPixelValueWhenUsingCol(int col, int y0, int y1, int* sums) const
{
    const cv::Mat& m = m_image->GetMat();
    if (col < 0 || col >= m.cols)
        return;
    for (int y = std::max(0, y0); y <= std::min(m.rows - 1, y1); ++y) {
        const unsigned char* px = m.ptr<unsigned char>(y) + 3 * col;
        for (int c = 0; c < 3; ++c)
            sums[c] += px[c];
    }
}

// Derives one reference hue per side from the block grid. rect holds first row, last row, first
// column and last column, all inclusive; hues[0] receives top and bottom, hues[1] left and right.
void KJQStatisticLocatorBasedOnPixelValue::CalcHueThresholdInSpecifiedArea(int hues[2][2], const int* rect) const
{
    const std::vector<int>& colour = m_colours[static_cast<size_t>(m_colourIndex)];
    const int fallback = std::max(colour[0], colour[1]);
    auto lineHue = [&](bool isRow, int index) {
        std::vector<int> found;
        const int from = isRow ? rect[2] : rect[0], to = isRow ? rect[3] : rect[1];
        for (int k = from; k <= to; ++k) {
            const ColorsInfoForSpatialIndex& b = isRow ? m_levelGrid[0][index][k] : m_levelGrid[0][k][index];
            // Blocks that do not match the current colour would pull the median towards the
            // background, so they are left out. A line with no matching block takes the larger of
            // the first two values of the colour entry instead.
            if (b.matchBits & Bit())
                found.push_back(b.dominantHue);
        }
        return found.empty() ? fallback : VTStatisticalIndicator::CalcMedianOfLoopVec(found, 256, 4);
    };
    hues[0][0] = lineHue(true, rect[0]);
    hues[0][1] = lineHue(true, rect[1]);
    hues[1][0] = lineHue(false, rect[2]);
    hues[1][1] = lineHue(false, rect[3]);
}

// Moves the sides of box P, ordered top left, top right, bottom right, bottom left, onto the edges
// of the hue region: first top and bottom by row counts, then left and right by column counts.
// With a rect the hues are recomputed from the blocks; with null the caller's hues are used as
// they are. On false, some vertices may already have moved, so the box must not be used.
bool KJQStatisticLocatorBasedOnPixelValue::FindBoundaryInHSVMode(VTPoint_<int>* P, int hues[2][2], const int* rect,
                                                                bool strict)
{
    // The row search starts 16 pixels inside the box, so a box whose top and bottom lie 32 pixels
    // or less apart is rejected.
    int top = P[0].y + 16, bottom = P[2].y - 16;
    if (top >= bottom)
        return false;
    int left = P[0].x, right = P[2].x;
    const int width = right - left + 1;
    if (rect)
        CalcHueThresholdInSpecifiedArea(hues, rect);
    // A line belongs to the region when this many of its pixels match: a width of 200 needs 34.
    // The floor of 2 keeps one stray pixel from qualifying on a narrow box.
    const int rowNeed = std::max(2, static_cast<int>(width * 0.17));
    int colNeed = std::max(2, static_cast<int>((bottom - top + 1) * (strict ? 0.17 : 0.35)));

    for (int phase = 0; phase < 2; ++phase) {
        const bool rows = phase == 0;
        const int limit = rows ? m_image->rows() : m_image->cols();
        bool done[2] = {false, false};
        auto count = [&](int pos, int lo, int hi) {
            if (pos < 0 || pos >= limit)
                return 0;
            // Columns are counted between top and bottom, which still hold the start lines of the
            // row search on the first column pass, not the edges just found. This keeps rounded or
            // slanted corners out of the count.
            return rows ? CalcGoodHuePixelNumWhenUsingRow(pos, left, width, lo, hi) : CalcGoodHuePixelNumWhenUsingCol(pos, top, bottom, lo, hi);
        };
        // Runs at most twice per direction; the second pass happens when the first result is below
        // the minimum size and more of the hue is found outside it.
        for (int attempt = 0;; ++attempt) {
            const int need = rows ? rowNeed : colNeed;
            const int rangeStart = rows ? top : left, rangeEnd = rows ? bottom : right;
            for (int side = 0; side < 2; ++side) {
                if (done[side])
                    continue;
                int lo, hi;
                Window(hues[rows ? 0 : 1][side], lo, hi);
                int pos = side == 0 ? rangeStart : rangeEnd;
                // The search walks outward while lines match and inward while they do not, halving
                // the step at each change. With start 116 and the first matching row at 107, it
                // visits 116, 100, 108, 104, 106, 108, 107, 106 and then stops.
                int step = 16;
                bool previous = true, state = true;
                for (;;) {
                    // Reaching the opposite end of the range means no line matched on the way, so
                    // there is no edge to report.
                    if ((side == 0 && pos >= rangeEnd) || (side == 1 && pos <= rangeStart))
                        return false;
                    state = count(pos, lo, hi) >= need;
                    if (state != previous)
                        step /= 2;
                    if (step == 0)
                        break;
                    const bool forward = side == 0 ? !state : state;
                    pos += forward ? step : -step;
                    // Halving at the image border too makes the loop end when the region touches
                    // it; otherwise the position would be clamped to the same line forever.
                    if (pos >= limit || pos < 0) {
                        pos = pos < 0 ? 0 : limit - 1;
                        step /= 2;
                    }
                    previous = state;
                }
                // The search can stop on the last line outside the region, so one pixel inward
                // gives the first matching line: 106 becomes 107 in the trace above.
                if (!state)
                    pos += side == 0 ? 1 : -1;
                if (rows) {
                    if (side == 0)
                        P[0].y = P[1].y = pos;
                    else
                        P[2].y = P[3].y = pos;
                } else {
                    if (side == 0)
                        P[0].x = P[3].x = pos;
                    else
                        P[1].x = P[2].x = pos;
                }
            }
            // Too small for the size limits: look one and two steps beyond
            // each side for more of the hue and search again from there.
            const int minSize = m_sizeRanges ? m_sizeRanges[rows ? 2 : 0] : -1;
            const int first = rows ? P[0].y : P[0].x, second = rows ? P[2].y : P[1].x;
            if (attempt > 0 || second - first >= minSize)
                break;
            int lo, hi;
            Window(hues[rows ? 0 : 1][1], lo, hi);
            int nearCount = count(first - 16, lo, hi), farCount = count(second + 16, lo, hi);
            int nearLine = first - 16, farLine = second + 16;
            if (nearCount < need) {
                nearLine = first - 32;
                nearCount = count(nearLine, lo, hi);
            }
            if (farCount < need) {
                farLine = second + 32;
                farCount = count(farLine, lo, hi);
            }
            // A side with hue beyond it restarts from the line found there. The other side is
            // marked done and keeps the position from the first pass.
            if (nearCount >= need)
                (rows ? top : left) = nearLine;
            else
                done[0] = true;
            if (farCount >= need) {
                if (rows)
                    bottom = farLine;
                else
                    right = std::min(farLine + 96, limit - 1);
            } else {
                done[1] = true;
            }
            if (std::max(nearCount, farCount) < need)
                break;
            // The second column pass can use the real top and bottom. Because this range is no
            // longer inset, the required share is set anew, at 0.3 of the found height.
            if (!rows) {
                top = P[0].y;
                bottom = P[2].y;
                colNeed = static_cast<int>((P[2].y - P[0].y + 1) * 0.3);
            }
        }
    }
    IdentifyUsedSpatialBlockByAraePts(P);
    EvaluateBoundaryInHSVMode(P, hues);
    return true;
}

// Refines the sides of an upright box whose region may be slanted. For each side it compares hue
// counts near both ends; if one end is short of hue, it fits a line between a row or column inside
// and one outside, then moves the side's two vertices to where that line meets its neighbours.
void KJQStatisticLocatorBasedOnPixelValue::EvaluateBoundaryInHSVMode(VTPoint_<int>* P, int hues[2][2])
{
    const cv::Mat& img = m_image->GetMat();
    VT_LineSegmentEnhanced top(P[0], P[1]), bottom(P[2], P[3]), left(P[3], P[0]), right(P[1], P[2]);
    const int H = P[2].y - P[0].y + 1, W = P[2].x - P[0].x + 1;
    // Steps are a thirty-second of the box size, at least 2 pixels: a height of 320 gives 10. The
    // sign added below makes a step point into the box on all four sides.
    const int rowStep = (H >> 5) > 1 ? H >> 5 : 2, colStep = (W >> 5) > 1 ? W >> 5 : 2;
    auto clampPoint = [&](VTPoint_<int>& p) {
        p.x = std::min(std::max(p.x, 0), img.cols - 1);
        p.y = std::min(std::max(p.y, 0), img.rows - 1);
    };
    for (int phase = 0; phase < 2; ++phase) {
        const bool columns = phase == 0;
        const int limit = columns ? img.cols : img.rows;
        for (int side = 0; side < 2; ++side) {
            int lo, hi;
            Window(hues[columns ? 1 : 0][side], lo, hi);
            const int s = (columns ? colStep : rowStep) * (side == 0 ? 1 : -1);
            int h = columns ? (side == 0 ? P[0].x : P[1].x) : (side == 0 ? P[0].y : P[2].y);
            int l = columns ? h + s / 2 : h + s;
            // Each end is tested over a quarter of the side, of which 35 percent must match: a
            // height of 320 gives 80 pixels and a need of 28.
            int q = H >> 2, need = static_cast<int>(q * 0.35);
            int m, o, a = 0, b = 0;
            if (columns) {
                m = CalcGoodHuePixelNumWhenUsingCol(l, P[0].y, P[0].y + q - 1, lo, hi);
                o = CalcGoodHuePixelNumWhenUsingCol(l, P[2].y - q + 1, P[2].y, lo, hi);
            } else {
                // Left and right may already be slanted from the first phase, so the row's span is
                // taken from where those lines cross it. Columns must therefore be handled before
                // rows.
                a = static_cast<int>(left.CalcX(l));
                b = static_cast<int>(right.CalcX(l));
                q = (b - a + 1) >> 2;
                need = static_cast<int>(q * 0.35);
                m = CalcGoodHuePixelNumWhenUsingRow(l, a, q, lo, hi);
                o = CalcGoodHuePixelNumWhenUsingRow(l, b - q + 1, q, lo, hi);
            }
            const int as = std::abs(s);
            // The side stays as it is when both ends have enough hue. It is also left alone within
            // one step of the image border, since the outer line at h - s has to stay inside the
            // image.
            if (!((m < need || o < need) && as <= h && h < limit - as))
                continue;
            const int span = columns ? H : b - a + 1;
            // Goes inward until half the line matches, for at most three steps, so that the inner
            // line samples the region. If none qualifies, the third line is used.
            for (int k = 0; k < 3; ++k) {
                l += s;
                const int n = columns ? CalcGoodHuePixelNumWhenUsingCol(l, P[0].y, P[2].y, lo, hi) : CalcGoodHuePixelNumWhenUsingRow(l, a, span, lo, hi);
                if (n >= span / 2)
                    break;
            }
            h -= s;
            int inner[3] = {0, 0, 0};
            int outer[3] = {0, 0, 0};
            if (columns) {
                CalcTotPixelValueWhenUsingCol(l, P[0].y, P[2].y, inner);
                CalcTotPixelValueWhenUsingCol(h, P[0].y, P[2].y, outer);
            } else {
                CalcTotPixelValueWhenUsingRow(l, a, b - a + 1, inner);
                CalcTotPixelValueWhenUsingRow(h, a, b - a + 1, outer);
            }
            const int d0 = std::abs(inner[0] - outer[0]), d1 = std::abs(inner[1] - outer[1]),
                      d2 = std::abs(inner[2] - outer[2]);
            // The projection works on the channel in which inside and outside differ most. On a
            // tie the lower index wins.
            const int c = (d2 > d0 && d2 > d1) ? 2 : (d1 > d0 ? 1 : 0);
            const VTPoint_<int> corners[2] = {columns ? VTPoint_<int>(h, P[0].y) : VTPoint_<int>(a, h),
                                              columns ? VTPoint_<int>(l, P[2].y) : VTPoint_<int>(b, l)};
            const VTRect_<int> rect(corners, 2);
            VT_LineSegmentEnhanced& line = columns ? (side == 0 ? left : right) : (side == 0 ? top : bottom);
            VT_ImageProcess::FindBoundaryByProjection(m_image, rect, line, columns,
                                                      (side == 0) != (inner[c] < outer[c]), static_cast<char>(c));
            VTPoint_<int>* first = &P[columns ? (side == 0 ? 0 : 1) : (side == 0 ? 0 : 3)];
            VTPoint_<int>* second = &P[columns ? (side == 0 ? 3 : 2) : (side == 0 ? 1 : 2)];
            const VT_LineSegmentEnhanced& across1 = columns ? top : left;
            const VT_LineSegmentEnhanced& across2 = columns ? bottom : right;
            line.CalcIntersectionOfTwoLines(across1, *first, -1, -1, 0.0f);
            line.CalcIntersectionOfTwoLines(across2, *second, -1, -1, 0.0f);
            // Two fitted lines can meet outside the image, so the vertices are pulled back before
            // later counts and lines use them.
            clampPoint(*first);
            clampPoint(*second);
            // Keep the neighbouring lines on the moved vertices.
            top = VT_LineSegmentEnhanced(P[0], P[1]);
            bottom = VT_LineSegmentEnhanced(P[2], P[3]);
            left = VT_LineSegmentEnhanced(P[3], P[0]);
            right = VT_LineSegmentEnhanced(P[1], P[2]);
        }
    }
}

// Decides whether a region near or above the size limits stays one region. True keeps it, possibly
// with tighter vertices; false means the caller should drop it, after any replacements were added
// to out. m_sizeRanges must be set, with the maximum width at 1 and the maximum height at 3.
bool KJQStatisticLocatorBasedOnPixelValue::CheckLargeHsvRegion(VT_RegionOfInterest& region, RegionList& out,
                                                              int hues[2][2])
{
    const VTPoint_<int>* v = region.GetVertices();
    auto mean = [](double a, double b) { return static_cast<int>((a + b) / 2.0 + 0.5); };
    const int avgW = mean(v[0].DistanceTo(v[1]), v[3].DistanceTo(v[2]));
    const int avgH = mean(v[1].DistanceTo(v[2]), v[0].DistanceTo(v[3]));
    const VTRect_<int> R(v, 4);
    const double W = m_sizeRanges[1], H = m_sizeRanges[3];
    // A region is treated as wide above 0.88 of the maximum, or above 0.77 if it also fills over
    // half the image. With a maximum of 1000, a width of 800 is wide in a 1200 pixel image but not
    // in an 1800 pixel one. Others are checked for a gap near the top, and just when tall.
    if (avgW <= 0.88 * W && (avgW <= 0.77 * W || static_cast<double>(avgW) / m_image->cols() <= 0.5))
        return !(avgH > 0.79 * H && DealWithHsvModeUpBoundary(R, out, hues));
    if (CheckHsvModeMiddleExistBackground(R, out, hues))
        return false;
    const int bs = m_blockSize;
    int B[4] = {R.y / bs, std::min((R.y + R.height) / bs, LevelRows(0) - 1), R.x / bs,
                std::min((R.x + R.width) / bs, LevelCols(0) - 1)};
    const bool trimmed = DealWithColBoundaryNonStandardBlocksStrictly(B);
    if (B[3] < B[2])
        return false;
    // Trimmed block columns make the old vertices too wide, so the box is searched again with hues
    // from the remaining blocks. If that fails, the region is still kept with its old vertices.
    if (trimmed) {
        DealWithBoundaryNonStandardBlocks(B);
        VTPoint_<int> box[4];
        BoxOfRect(B, 0, box);
        if (FindBoundaryInHSVMode(box, hues, B, false))
            region.SetVertices(box);
    }
    return true;
}

// Looks for a background row in the upper half and, if there is one, cuts off what lies above it.
// True means a gap was found, even when the lower part yields no box and nothing is added to out.
bool KJQStatisticLocatorBasedOnPixelValue::DealWithHsvModeUpBoundary(const VTRect_<int>& R, RegionList& out,
                                                                     int hues[2][2])
{
    const int g = (hues[1][0] + hues[1][1]) >> 1;
    const int minGood = static_cast<int>(R.width * 0.1);
    const int step = R.height >> 4;
    // Below a height of 16 the step is 0 and the scan would never advance.
    if (step <= 0)
        return false;
    int gap = -1;
    for (int f = R.y + step; f < R.y + R.height / 2; f += step) {
        if (CalcGoodHuePixelNumWhenUsingRow(f, R.x, R.width, g - 4, g + 4) <= minGood) {
            gap = f;
            break;
        }
    }
    if (gap < 0)
        return false;
    // The new top edge lies inside the old region, so the hue measured at the old top no longer
    // fits; the mean of the side hues replaces it.
    hues[0][0] = g;
    // The rectangle's far edges lie one past its pixels; keep them inside.
    const int right = std::min(R.x + R.width, m_image->cols() - 1);
    const int bottom = std::min(R.y + R.height, m_image->rows() - 1);
    VTPoint_<int> box[4] = {{R.x, gap}, {right, gap}, {right, bottom}, {R.x, bottom}};
    if (FindBoundaryInHSVMode(box, hues, nullptr, true))
        out.push_back(VTRef<VT_RegionOfInterest>(new VT_RegionOfInterest(box)));
    return true;
}

// Detects two regions joined into one by looking for a column with at most 10 percent matching
// pixels, trying the centre first and then further out. Both halves are searched separately; true
// is returned even if neither gives a box.
bool KJQStatisticLocatorBasedOnPixelValue::CheckHsvModeMiddleExistBackground(const VTRect_<int>& R, RegionList& out,
                                                                             int hues[2][2])
{
    const int g = (hues[1][0] + hues[1][1]) >> 1;
    const int minGood = static_cast<int>(R.height * 0.1);
    int o = -1;
    for (double k : {0.5, 0.4, 0.6, 0.75, 0.25}) {
        const int col = static_cast<int>(R.x + k * R.width);
        if (CalcGoodHuePixelNumWhenUsingCol(col, R.y, R.y + R.height - 1, g - 4, g + 4) <= minGood) {
            o = col;
            break;
        }
    }
    if (o < 0)
        return false;
    const int right = std::min(R.x + R.width, m_image->cols() - 1);
    const int bottom = R.y + R.height - 1;
    // Both boxes share the background column o as a side. The column search starts there without
    // an inset and moves inward until it meets the hue.
    VTPoint_<int> leftBox[4] = {{R.x, R.y}, {o, R.y}, {o, bottom}, {R.x, bottom}};
    VTPoint_<int> rightBox[4] = {{o, R.y}, {right, R.y}, {right, bottom}, {o, bottom}};
    for (VTPoint_<int>* box : {leftBox, rightBox})
        if (FindBoundaryInHSVMode(box, hues, nullptr, true))
            out.push_back(VTRef<VT_RegionOfInterest>(new VT_RegionOfInterest(box)));
    return true;
}

}  // namespace veltrosan
