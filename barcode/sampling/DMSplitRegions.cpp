// DataMatrix symbols of several data regions: the alignment lines between
// the regions are searched one by one, their crossings form a grid of
// nodes, and every region is sampled through a transform of its own.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "falvex/VTContourImg.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "sampling/DMLineWalk.h"
#include "sampling/DMSampler.h"
#include "twod/datamatrix/DMVersion.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

namespace {

// Half is added with the sign of v before the cast, so ties move away from zero: 2.5 becomes 3 and
// -2.5 becomes -3, where a plain cast would give 2 and -2.
int RoundHalfAway(float v)
{
    return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f);
}

VTPoint_<int> Rounded(const VTPoint_<float>& p)
{
    return VTPoint_<int>(RoundHalfAway(p.x), RoundHalfAway(p.y));
}

// The matrix must not be empty: with zero columns the upper bound becomes -1 and the result is no
// valid pixel. The callers here test for emptiness first.
VTPoint_<int> ClampedInto(const cv::Mat& m, VTPoint_<int> p)
{
    p.x = std::min(std::max(p.x, 0), m.cols - 1);
    p.y = std::min(std::max(p.y, 0), m.rows - 1);
    return p;
}

// The symbol size nearest to the measured one among the square (ratio above
// 0.5) or the six rectangular sizes; the last of equally near ones.
VTRef<zxing::datamatrix::DMVersion> NearestVersion(int dimX, int dimY, float ratio)
{
    const std::vector<VTRef<zxing::datamatrix::DMVersion>> versions = zxing::datamatrix::DMVersion::getVersions();
    // The order of the version table matters: indexes 0 to 23 are taken as the square sizes and 24
    // to 29 as the rectangular ones. A ratio of exactly 0.5 counts as rectangular.
    const size_t from = ratio > 0.5f ? 0 : 24, to = ratio > 0.5f ? 24 : 30;
    VTRef<zxing::datamatrix::DMVersion> best;
    int bestCost = INT_MAX;
    // The second bound guards against a shorter table. If the range holds nothing, the result
    // stays null and the caller gives up.
    for (size_t i = from; i < to && i < versions.size(); ++i) {
        const auto& v = versions[i];
        if (v->getSymbolSizeColumns() == dimX && v->getSymbolSizeRows() == dimY)
            return v;
        const int cost = std::abs(v->getSymbolSizeColumns() - dimX) + std::abs(v->getSymbolSizeRows() - dimY);
        // Less-or-equal decides ties by table order: a measured 15 by 15 is at distance 2 from
        // both 14 by 14 and 16 by 16, and the later entry wins.
        if (cost <= bestCost) {
            bestCost = cost;
            best = v;
        }
    }
    return best;
}

// Exchanges the coordinates of two shared corner objects.
void SwapValues(const VTRef<ResultPoint>& a, const VTRef<ResultPoint>& b)
{
    if (!a || !b)
        return;
    // The coordinates move, not the references, so every holder of these corner objects sees the
    // exchange until a second call undoes it.
    const float x = a->getX(), y = a->getY();
    a->setX(b->getX());
    a->setY(b->getY());
    b->setX(x);
    b->setY(y);
}

}  // namespace

// Gives the point i/n of the way from p to q: from x 10 to x 50 with i 1 and n 4 it is 20. With n
// 0 the result is p, which avoids a division by zero.
void getSplitPointInLine(VTPoint_<int> p, VTPoint_<int> q, int i, int n, VTPoint_<float>& out)
{
    const float t = n == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(n);
    out.x = static_cast<float>(p.x) + static_cast<float>(q.x - p.x) * t;
    out.y = static_cast<float>(p.y) + static_cast<float>(q.y - p.y) * t;
}

// Expects the corners as TL, TR, BL, BR. The counts are of nodes, one more than the regions in
// that direction. Each node row is spread between a point on the left side and one on the right
// side, so the grid follows a skewed outline.
bool DMSampler::GetAllStdAlignPatternPos(const VTPoint_<int>* c, int columns, int rows,
                                         std::vector<std::vector<VTPoint_<float>>>& grid)
{
    grid.assign(static_cast<size_t>(rows), std::vector<VTPoint_<float>>(static_cast<size_t>(columns)));
    for (int r = 0; r < rows; ++r) {
        VTPoint_<float> left, right;
        getSplitPointInLine(c[0], c[2], r, rows - 1, left);
        getSplitPointInLine(c[1], c[3], r, rows - 1, right);
        // The row ends are cut to whole pixels because the interpolation takes integer end points.
        // The nodes are starting guesses that the line search refines later.
        const VTPoint_<int> l(static_cast<int>(left.x), static_cast<int>(left.y));
        const VTPoint_<int> rr(static_cast<int>(right.x), static_cast<int>(right.y));
        for (int k = 0; k < columns; ++k)
            getSplitPointInLine(l, rr, k, columns - 1, grid[static_cast<size_t>(r)][static_cast<size_t>(k)]);
    }
    return true;
}

// Steps along the longer axis one pixel at a time and returns the share of samples, 0 to 1, that
// have the wanted value. That value is 255, which marks dark pixels in this binary image, or 0
// when countZero is set.
float DMSampler::CalcWhitePixelRatio(const VTRef<VTMatrix>& binary, const VTPoint_<int>* ends, bool countZero)
{
    if (!binary || binary->empty())
        return 0.0f;
    const cv::Mat& m = binary->GetMat();
    // Clamping each end by itself keeps the reads inside the image. A line that lies wholly beyond
    // a corner shrinks to one point and yields 0, so the length used as a divisor below is at
    // least 1.
    const VTPoint_<int> a = ClampedInto(m, ends[0]), b = ClampedInto(m, ends[1]);
    if (a == b)
        return 0.0f;
    const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
    const int major = steep ? b.y - a.y : b.x - a.x, minor = steep ? b.x - a.x : b.y - a.y;
    const int length = std::abs(major), step = major > 0 ? 1 : -1;
    const float slope = static_cast<float>(minor) / static_cast<float>(length);
    const int lastMinor = (steep ? m.cols : m.rows) - 1;
    const unsigned char wanted = countZero ? 0 : 255;
    int count = 0;
    // The end pixel is left out to match the divisor: from x 10 to x 20 the ten samples at 10 to
    // 19 are read and divided by 10.
    for (int k = 0; k < length; ++k) {
        const int u = (steep ? a.y : a.x) + k * step;
        const int v = std::min(std::max(RoundHalfAway(static_cast<float>(steep ? a.x : a.y) + k * slope), 0), lastMinor);
        const int x = steep ? v : u, y = steep ? u : v;
        if (m.ptr<unsigned char>(y)[x * m.channels()] == wanted)
            ++count;
    }
    return static_cast<float>(count) / static_cast<float>(length);
}

float DMSampler::CalcWhitePixelRatio(const VTRef<VTMatrix>& binary, const VT_LineSegmentEnhanced& line, bool countZero)
{
    const VTPoint_<int> ends[2] = {line.startPoint, line.endPoint};
    return CalcWhitePixelRatio(binary, ends, countZero);
}

// Parallel candidates next to each other often score alike when the band is several pixels wide.
// This widens from the best one to both sides while the neighbours still belong, then returns the
// middle of that group. The lines must be stored in order of their offset.
void getBestLineInLines(std::vector<VT_LineSegmentEnhanced>& lines, std::vector<int>& counts,
                        std::vector<float>& ratios, int best, int byTransitions, VT_LineSegmentEnhanced& out)
{
    const int n = static_cast<int>(lines.size());
    const auto belongs = [&](int k) {
        if (byTransitions) {
            const int v = counts[static_cast<size_t>(best)];
            // The slack is 3 transitions below a count of 20 and a fifth of the count from there
            // on: a best of 24 gives 4 and accepts 21 to 24, a best of 12 accepts 10 to 12. Higher
            // counts are refused, as they can belong to lines that failed the timing test.
            const int t = v < 20 ? 3 : v / 5;
            return counts[static_cast<size_t>(k)] <= v && v - counts[static_cast<size_t>(k)] < t;
        }
        // Slots that were not tried keep a ratio of -1, which is more than 0.2 below any measured
        // share, so the group ends before them.
        return std::fabs(ratios[static_cast<size_t>(k)] - ratios[static_cast<size_t>(best)]) < 0.2f;
    };
    int first = best, last = best;
    while (first > 0 && belongs(first - 1))
        --first;
    while (last + 1 < n && belongs(last + 1))
        ++last;
    // An odd group has a true middle line: slots 6 to 8 give slot 7. An even one, such as 6 to 9,
    // has none, so the two outer lines are averaged end by end.
    if ((last - first + 1) % 2 == 1) {
        out = lines[static_cast<size_t>((first + last) / 2)];
        return;
    }
    const VT_LineSegmentEnhanced& a = lines[static_cast<size_t>(first)];
    const VT_LineSegmentEnhanced& b = lines[static_cast<size_t>(last)];
    const auto mean = [](int u, int v) { return RoundHalfAway((static_cast<float>(u) + static_cast<float>(v)) / 2.0f); };
    out.SetVertices(VTPoint_<int>(mean(a.startPoint.x, b.startPoint.x), mean(a.startPoint.y, b.startPoint.y)),
                    VTPoint_<int>(mean(a.endPoint.x, b.endPoint.x), mean(a.endPoint.y, b.endPoint.y)));
}

// Shifts the given line in parallel to both sides and keeps the best position. An inner line or
// solid edge is judged by its dark share, a dashed edge by its transitions. The line may be
// replaced even when the result is false, and the caller stores it either way.
bool DMSampler::FindAlignPattern(const VTRef<VTMatrix>& binary, const DecodeUnitSettings* s,
                                 VT_LineSegmentEnhanced& line, int direction, float ms, int isEdge,
                                 VTContourImg* contour)
{
    // Here the two ends must move independently, as parallel shifts cannot follow a line that has
    // changed its tilt.
    if (s && s->isDeformationResisted)
        return FindAlignPatternByTranslateRotate(binary, s, line, direction, ms, isEdge, contour);
    if (!binary || binary->empty())
        return false;
    // Steps are about a quarter module, at least one pixel, and reach about two modules each way:
    // a module of 4 pixels gives 8 steps of 1, one of 8 pixels gives 8 steps of 2, and one of 2
    // pixels gives 4 steps of 1.
    const int step = std::max(1, RoundHalfAway(ms * 0.25f));
    const int K = std::min(8, RoundHalfAway(2.0f * ms));
    const int noiseLimit = ms > 4 ? 2 : 1;
    // Slot 8 holds the given line and there are at most 8 steps to either side, hence 17 slots.
    std::vector<VT_LineSegmentEnhanced> slots(17);
    std::vector<int> counts(17, 0);
    std::vector<float> ratios(17, -1.0f);
    int best = -1;
    const auto evaluate = [&](int slot, const VT_LineSegmentEnhanced& l) {
        slots[static_cast<size_t>(slot)] = l;
        if (isEdge == 0) {
            const float r = CalcWhitePixelRatio(binary, l, false);
            ratios[static_cast<size_t>(slot)] = r;
            // The strict comparison keeps the earlier candidate on a tie. As the tries go outwards
            // from the given line, the smaller shift wins.
            if (best < 0 ? r > -1.0f : r > ratios[static_cast<size_t>(best)])
                best = slot;
            return;
        }
        const cv::Mat& m = binary->GetMat();
        const VTPoint_<int> a = ClampedInto(m, l.startPoint), b = ClampedInto(m, l.endPoint);
        std::vector<int> runs;
        int startColour = 0;
        const int count = transitionsBetween(binary, MakeRef<ResultPoint>(static_cast<float>(a.x), static_cast<float>(a.y)),
                                             MakeRef<ResultPoint>(static_cast<float>(b.x), static_cast<float>(b.y)), &runs,
                                             &startColour);
        // The count is stored before the run lengths are judged, because the fallback after the
        // search needs the counts of rejected lines too.
        counts[static_cast<size_t>(slot)] = count;
        float period = 0.0f;
        if (!JudgeIsTimingPatternByBlackModules(runs, 0, startColour, noiseLimit, period))
            return;
        if (best < 0 || count > counts[static_cast<size_t>(best)])
            best = slot;
    };
    evaluate(8, line);
    VT_LineSegmentEnhanced toSide3 = line, toSide1 = line;
    for (int k = 1; k <= K; ++k) {
        // Slot 8 - k lies k steps to side 3 of the given line, 8 + k to side 1.
        toSide3 = line;
        // Each shift starts again from the given line, not from the previous candidate, so
        // rounding to whole pixels does not add up over the steps.
        toSide3.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, k * step);
        evaluate(8 - k, toSide3);
        toSide1 = line;
        toSide1.TranslateBasedOnDirection(LSTD_RIGHT_NORMAL, k * step);
        evaluate(8 + k, toSide1);
    }
    if (best >= 1) {
        getBestLineInLines(slots, counts, ratios, best, isEdge, line);
    } else if (isEdge == 1) {
        // When no candidate passed the timing test, the raw transition counts choose, and the
        // first of equal maxima is taken.
        best = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        getBestLineInLines(slots, counts, ratios, best, 1, line);
    }
    if (best < 0)
        return false;
    // A dashed edge needs at least 11 transitions, a solid line a dark share of at least 0.7.
    return isEdge == 1 ? counts[static_cast<size_t>(best)] > 10 : ratios[static_cast<size_t>(best)] >= 0.7f;
}

// Rates one candidate by the contrast between the pixels on its two sides, weighted by the share
// r1. INT_MIN marks a candidate that is ruled out before the contrast is summed.
int DMSampler::GetCandiAlignPatternScore(const VTRef<VTMatrix>& binary, const DecodeUnitSettings*,
                                         const VTPoint_<int>* ends, int direction, int isEdge)
{
    if (!binary || binary->empty())
        return INT_MIN;
    const cv::Mat& m = binary->GetMat();
    const int e = direction == 0 ? 1 : -1;
    // For direction 0 the plus side is one column to the right and the minus side one to the left.
    // Otherwise plus is the row above and minus the row below.
    const VTPoint_<int> O = direction == 0 ? VTPoint_<int>(e, 0) : VTPoint_<int>(0, e);
    const VTPoint_<int> plus[2] = {{ends[0].x + O.x, ends[0].y + O.y}, {ends[1].x + O.x, ends[1].y + O.y}};
    const VTPoint_<int> minus[2] = {{ends[0].x - O.x, ends[0].y - O.y}, {ends[1].x - O.x, ends[1].y - O.y}};
    const float r1 = CalcWhitePixelRatio(binary, plus, isEdge != 0);
    // The plus side has to be at least 80 percent of one colour, dark for an inner line and light
    // for a dashed edge. This cheap test spares most of the work in a search that tries many pairs
    // of ends.
    if (r1 < 0.8f)
        return INT_MIN;
    const float r2 = CalcWhitePixelRatio(binary, minus, true);
    if (isEdge != 0 && r2 > 0.7f)
        return INT_MIN;
    const VTPoint_<int> a = ClampedInto(m, ends[0]), b = ClampedInto(m, ends[1]);
    long long sum = 0;
    // The neighbours of a line on the image border would lie outside, so their coordinates are
    // clamped and the border pixel is read instead.
    const auto pixel = [&m](int x, int y) {
        x = std::min(std::max(x, 0), m.cols - 1);
        y = std::min(std::max(y, 0), m.rows - 1);
        return static_cast<int>(m.ptr<unsigned char>(y)[x * m.channels()]);
    };
    // Bresenham over the line; each pixel compares its two neighbours.
    const bool inside = [&]() {
        const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
        int x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        // A steep line is walked with x and y exchanged, so the loop advances along the longer
        // axis in either case; px and py change them back.
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
        const int xstep = x0 < x1 ? 1 : -1, ystep = y0 < y1 ? 1 : -1;
        // Starting at minus half makes the minor step fall near the middle of a run: with dx 10
        // and dy 3 the error goes -5, -2, 1, and the second step moves y and sets it back to -9.
        int error = -dx / 2;
        const int minorExtent = steep ? m.cols : m.rows;
        for (int x = x0, y = y0;; x += xstep) {
            const int px = steep ? y : x, py = steep ? x : y;
            sum += pixel(px - O.x, py - O.y) - pixel(px + O.x, py + O.y);
            if (x == x1)
                return true;
            error += dy;
            if (error > 0) {
                y += ystep;
                error -= dx;
                if (y < 0 || y >= minorExtent)
                    return false;
            }
        }
    }();
    if (!inside)
        return 0;
    return static_cast<int>(static_cast<float>(isEdge != 0 ? -sum : sum) * r1);
}

// Slides the start and the end separately across the line, so that shifts and tilts are both
// covered, and keeps the pair with the highest score. The given line changes only on success.
bool DMSampler::FindAlignPatternByTranslateRotate(const VTRef<VTMatrix>& binary, const DecodeUnitSettings* s,
                                                  VT_LineSegmentEnhanced& line, int direction, float ms, int isEdge,
                                                  VTContourImg* contour)
{
    if (!binary || binary->empty())
        return false;
    // Each end covers about five modules to either side: with a module of 4 pixels and a start at
    // 100, the positions 81 to 120 are tried. Two ends with 40 positions each make 1600 pairs, so
    // the cost grows with the square of the module size.
    const int d = static_cast<int>(5 * ms), n = static_cast<int>(10 * ms);
    const int limit = (direction == 0 ? binary->cols() : binary->rows()) - 1;
    VTPoint_<int> start = line.startPoint, end = line.endPoint;
    // These references pick the coordinate that moves: x for the upright lines of direction 0, y
    // for the level ones. Writing through them changes start and end themselves.
    int& startCoord = direction == 0 ? start.x : start.y;
    int& endCoord = direction == 0 ? end.x : end.y;
    const int startBack = std::max(0, startCoord - d), endBack = std::max(0, endCoord - d);
    int bestScore = INT_MIN, steps = 0;
    VTPoint_<int> bestEnds[2];
    for (int i = 1; i <= n && startBack + i <= limit; ++i) {
        startCoord = startBack + i;
        for (int j = 1; j <= n && endBack + j <= limit; ++j) {
            endCoord = endBack + j;
            // The exit request is polled at the first pair and then after every 100 pairs, which
            // keeps a long search interruptible without asking each time.
            if (steps++ % 100 == 0 && contour && contour->IsNeedExiting()) {
                VTLog::m_instance.WriteTextLog(5, "IsNeedExiting true");
                contour->SetErrorCode(-10026);
                return false;
            }
            const VTPoint_<int> ends[2] = {start, end};
            const int score = GetCandiAlignPatternScore(binary, s, ends, direction, isEdge);
            if (score > bestScore) {
                bestScore = score;
                bestEnds[0] = start;
                bestEnds[1] = end;
            }
        }
    }
    // A best score of zero or less, including the INT_MIN of a search in which each pair was ruled
    // out, counts as not found.
    if (bestScore <= 0)
        return false;
    line.SetVertices(bestEnds[0], bestEnds[1]);
    return true;
}

// Fixes the symbol size, searches a line for each gap between nominal nodes and crosses the lines
// to get the real nodes. A new result carries those nodes for the sampling by regions. Giving up
// hands back the earlier result, while a stop request or a symbol of one region yields null.
VTRef<KJQSamplerResult> DMSampler::SupplementLocationInfoBySplitRegions(const KJQ_CodeArea* area,
                                                                        const CImageParameters* params,
                                                                        const DecodeUnitSettings* s,
                                                                        VTRef<KJQSamplerResult> earlier)
{
    if (!area || !image || image->empty())
        return earlier;
    const float ms = area->moduleSize;
    ResultPointList corners;
    int dimX = 0, dimY = 0;
    if (!earlier) {
        corners = findCornersAndDimension(dimX, dimY, ms, params, s, area);
    } else if (earlier->points.size() >= 4) {
        // Its corners run clockwise; the search wants TL, TR, BL, BR.
        SwapValues(earlier->points[2], earlier->points[3]);
        corners = {earlier->points[0], earlier->points[1], earlier->points[2], earlier->points[3]};
        dimX = earlier->getDimension();
        dimY = earlier->getDimensionY();
    }
    // Leaving this way must put the two exchanged corners back, as the earlier result shares the
    // same objects and expects them clockwise.
    const auto giveUp = [&]() {
        if (earlier && earlier->points.size() >= 4)
            SwapValues(earlier->points[2], earlier->points[3]);
        return earlier;
    };
    VTPoint_<int> c[4];
    if (corners.size() == 4) {
        for (int i = 0; i < 4; ++i)
            c[i] = VTPoint_<int>(static_cast<int>(corners[static_cast<size_t>(i)]->getX()),
                                 static_cast<int>(corners[static_cast<size_t>(i)]->getY()));
    } else {
        // The vertices run round the outline, so 3 and 2 change places to match the order TL, TR,
        // BL, BR.
        c[0] = area->GetVertex(0);
        c[1] = area->GetVertex(1);
        c[2] = area->GetVertex(3);
        c[3] = area->GetVertex(2);
    }
    if (StopRequested(s))
        return VTRef<KJQSamplerResult>();
    if (corners.size() != 4) {
        if (ms <= 0)
            return giveUp();
        // The mean of the upper and lower width is divided by the module size: widths of 200 and
        // 204 with a module of 5 give 40.4, so 40.
        dimX = RoundHalfAway(static_cast<float>((std::abs(c[1].x - c[0].x) + std::abs(c[3].x - c[2].x)) / 2) / ms);
        // The heights are taken across the diagonals, where a tilt cancels out: with corner rows
        // 0, 10, 200 and 210 the differences are 210 and 190, and their mean is 200.
        dimY = RoundHalfAway(static_cast<float>((std::abs(c[3].y - c[0].y) + std::abs(c[2].y - c[1].y)) / 2) / ms);
    }
    if (dimX < 1 || dimY < 1)
        return giveUp();
    // The rectangular sizes are looked up lying down. An upright symbol of 12 by 36 is therefore
    // turned to 36 by 12 for the lookup, and its sizes and region counts are turned back
    // afterwards.
    const bool tall = 2 * dimX < dimY;
    if (tall)
        std::swap(dimX, dimY);
    const VTRef<zxing::datamatrix::DMVersion> version =
        NearestVersion(dimX, dimY, static_cast<float>(dimY) / static_cast<float>(dimX));
    if (!version)
        return giveUp();
    dimX = version->getSymbolSizeColumns();
    dimY = version->getSymbolSizeRows();
    const bool square = dimX == dimY;
    // Square symbols have as many regions down as across, so 4 regions make 2 by 2; rectangular
    // ones have a single row of them.
    int down = square ? RoundHalfAway(std::sqrt(static_cast<float>(version->getDataRegionNumber()))) : 1;
    int across = square ? down : version->getDataRegionNumber();
    // The data size leaves out the border modules, one on each side of a region: a 32 by 32 symbol
    // has regions of 14 by 14 data modules, which take 16 by 16 with their borders.
    int regionH = version->getDataRegionSizeRows() + 2, regionW = version->getDataRegionSizeColumns() + 2;
    if (tall) {
        std::swap(down, across);
        std::swap(regionH, regionW);
        std::swap(dimX, dimY);
    }
    if (StopRequested(s) || (dimX >= dimY ? across : down) == 1)
        return VTRef<KJQSamplerResult>();

    const int a = down, b = across;
    std::vector<std::vector<VTPoint_<float>>> grid;
    GetAllStdAlignPatternPos(c, b + 1, a + 1, grid);
    int failures = 0;
    // A quarter of the nodes is the number of lines that may fail: 2 by 2 regions have 9 nodes, so
    // two failures are accepted and the third ends the search.
    const int limit = (a + 1) * (b + 1) / 4;
    // columnLines[i][j]: the line of gap i at node column j; rowLines[i][j]
    // that of gap j at node row i.
    std::vector<std::vector<VT_LineSegmentEnhanced>> columnLines(static_cast<size_t>(a),
                                                                 std::vector<VT_LineSegmentEnhanced>(static_cast<size_t>(b + 1)));
    std::vector<std::vector<VT_LineSegmentEnhanced>> rowLines(static_cast<size_t>(a + 1),
                                                              std::vector<VT_LineSegmentEnhanced>(static_cast<size_t>(b)));
    std::vector<VTPoint_<float>> nodes;
    for (int i = 0; i <= a; ++i) {
        for (int j = 0; j <= b; ++j) {
            if (StopRequested(s))
                return VTRef<KJQSamplerResult>();
            const VTPoint_<float>& here = grid[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (i < a) {
                VT_LineSegmentEnhanced line(Rounded(here), Rounded(grid[static_cast<size_t>(i + 1)][static_cast<size_t>(j)]));
                if (!FindAlignPattern(image, s, line, 0, ms, j == b ? 1 : 0, contourImage) && ++failures > limit)
                    return giveUp();
                columnLines[static_cast<size_t>(i)][static_cast<size_t>(j)] = line;
            }
            if (j < b) {
                // The top edge is the dashed one: it is found by its transitions.
                VT_LineSegmentEnhanced line(Rounded(here), Rounded(grid[static_cast<size_t>(i)][static_cast<size_t>(j + 1)]));
                if (!FindAlignPattern(image, s, line, 1, ms, i == 0 ? 1 : 0, contourImage) && ++failures > limit)
                    return giveUp();
                rowLines[static_cast<size_t>(i)][static_cast<size_t>(j)] = line;
            }
            // The last node row and column have no gap of their own, so they use the line of the
            // gap before, which the loop has already found.
            const VT_LineSegmentEnhanced& column = columnLines[static_cast<size_t>(std::min(i, a - 1))][static_cast<size_t>(j)];
            const VT_LineSegmentEnhanced& row = rowLines[static_cast<size_t>(i)][static_cast<size_t>(std::min(j, b - 1))];
            VTPoint_<float> node(here);
            row.CalcIntersectionOfTwoLinesEnhanced(column, node);
            nodes.push_back(node);
        }
    }

    const auto nodeAt = [&](int i, int j) { return nodes[static_cast<size_t>(i * (b + 1) + j)]; };
    const VTPoint_<float> order[4] = {nodeAt(a, 0), nodeAt(a, b), nodeAt(0, 0), nodeAt(0, b)};  // BL, BR, TL, TR
    ResultPointList points(4);
    for (int k = 0; k < 4; ++k) {
        // The corner objects of the earlier result are moved rather than replaced, so its holders
        // see the new positions too.
        if (earlier && earlier->points.size() >= 4) {
            points[static_cast<size_t>(k)] = earlier->points[static_cast<size_t>(k)];
            points[static_cast<size_t>(k)]->setX(order[k].x);
            points[static_cast<size_t>(k)]->setY(order[k].y);
        } else {
            points[static_cast<size_t>(k)] = MakeRef<ResultPoint>(order[k].x, order[k].y);
        }
    }
    // Grid row 0 along the solid bottom edge, column 0 along the left one.
    VTRef<VTMatrix> transform = createTransform(points[0], points[1], points[2], points[3], dimX, dimY);
    if (!transform)
        return giveUp();
    // The smaller of the rounded module sizes along the bottom and the right edge is kept.
    const int moduleSize =
        std::min(static_cast<int>(ResultPoint::distance(*points[0], *points[1]) / static_cast<float>(dimX) + 0.5f),
                 static_cast<int>(ResultPoint::distance(*points[3], *points[1]) / static_cast<float>(dimY) + 0.5f));
    const int width = distance(points[2], points[3]), height = distance(points[2], points[0]);
    // The transform wanted BL, BR, TL, TR; the result stores its corners round the outline as BL,
    // BR, TR, TL.
    std::swap(points[2], points[3]);
    VTRef<KJQSamplerResult> result =
        MakeRef<KJQSamplerResult>(points, transform, static_cast<float>(moduleSize), width, height, false);
    result->setDimension(dimX, dimY);
    result->alignmentCentres = nodes;
    result->regionCounts[0] = a;
    result->regionCounts[1] = b;
    result->regionSizes[0] = regionH;
    result->regionSizes[1] = regionW;
    return result;
}

// Samples each region through its own perspective transform into one shared bit matrix, so a bend
// between regions does not spread over the symbol. It relies on the nodes, counts and sizes that
// the search by regions stored, and sets bits, score and points only after all regions succeeded.
bool DMSampler::BarcodeModuleSamplingBySplitRegions(VTRef<KJQSamplerResult> result)
{
    if (!result || !image || image->empty())
        return false;
    const int a = result->regionCounts[0], b = result->regionCounts[1];
    const int H = result->regionSizes[0], W = result->regionSizes[1];
    const int dimX = result->getDimension(), dimY = result->getDimensionY();
    const std::vector<VTPoint_<float>>& nodes = result->alignmentCentres;
    if (a < 1 || b < 1 || dimX < 1 || dimY < 1 || nodes.size() < static_cast<size_t>((a + 1) * (b + 1)))
        return false;
    ResultPointList points = result->getPoints();
    while (points.size() < 4)
        points.push_back(MakeRef<ResultPoint>(0.0f, 0.0f));
    const bool straightened = settings && settings->isDeformationResisted;
    VTRef<VTMatrix> grey = MakeRef<VTMatrix>(cv::Mat(dimY, dimX, CV_8UC1, cv::Scalar(0)));
    VTRef<zxing::BitMatrix> bits = MakeRef<zxing::BitMatrix>(dimX, dimY);
    const auto nodeAt = [&](int i, int j) { return nodes[static_cast<size_t>(i * (b + 1) + j)]; };
    for (int r = 0; r < a; ++r) {
        for (int c = 0; c < b; ++c) {
            // Region row 0 is the top one, but grid row 0 is at the bottom: with dimY 32 and H 16,
            // region row 0 starts at y 16 and region row 1 at y 0.
            const float x0 = static_cast<float>(c * W), y0 = static_cast<float>(dimY - (r + 1) * H);
            // The nodes are listed BL, BR, TL, TR, and the source points must keep the same order
            // or the transform would twist the region.
            const std::vector<VTPoint_<float>> destination = {nodeAt(r + 1, c), nodeAt(r + 1, c + 1), nodeAt(r, c),
                                                              nodeAt(r, c + 1)};
            std::vector<VTPoint_<float>> source;
            if (straightened) {
                source = {{x0, y0}, {x0 + W, y0}, {x0, y0 + H}, {x0 + W, y0 + H}};
            } else {
                // Nodes sit on module centres: on the solid left column and
                // bottom row of a region (its own or its neighbour's), or on
                // the dashed edge where the symbol ends.
                const float left = x0 + 0.5f, bottom = y0 + 0.5f;
                // With W 16 and dimX 32 the left region ends at 16.5, the solid column of its
                // neighbour, while the right one would end at 32.5 and is held at 31.5, the centre
                // of the last column.
                const float right = std::min(x0 + 0.5f + W, dimX - 0.5f);
                const float top = std::min(y0 + 0.5f + H, dimY - 0.5f);
                source = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
            }
            if (StopRequested(settings))
                return false;
            VTRef<VTMatrix> transform = VTTransform::GetPerspectiveTransform(source, destination);
            int score = 0;
            if (!transform || !GridSampling(image, grey, W, H, transform, score, false, false, false,
                                            static_cast<int>(x0), static_cast<int>(y0), bits, false))
                return false;
        }
    }
    VTRef<VTMatrix> greyModules = grey;
    // The score is computed once over the whole symbol; the scores of the single regions are not
    // used.
    result->setConfScore(getSamplingScore(greyModules, bits));
    // The regions were sampled bottom row first; the decoders read the
    // dashed top row first.
    VTRef<zxing::BitMatrix> upright = MakeRef<zxing::BitMatrix>(dimX, dimY);
    for (int y = 0; y < dimY; ++y)
        for (int x = 0; x < dimX; ++x)
            if (bits->get(x, y))
                upright->set(x, dimY - 1 - y);
    result->setBits(upright);
    result->setPoints(points);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
