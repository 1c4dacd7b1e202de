/*
 * Finds the corners and module counts of a DataMatrix symbol whose edges lie along image rows and
 * columns. SupplementLocationInfo turns the zone's data into hints, and findCornersAndDimension
 * scans inward from each side of the detected rectangle, testing whole lines with
 * calcVaildTransitionsBetween. The counts of the two timing edges are then matched to a symbol
 * size, and judgeBorderByTRModule corrects the top or right bound before the corners are built.
 * The order matters: noiseRunLimit and moduleSizeHint must be set before a timing edge is tested,
 * and the top row scan leaves the horizontalPeriod that the later left and bottom steps use.
 */
#include "sampling/DMOrthoSampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using zxing::ResultPoint;

DMOrthoSampler::DMOrthoSampler(const VTRef<VTMatrix>& binaryImage, const VTRef<VTMatrix>& grayImage,
                               const DecodeUnitSettings* decodeUnitSettings, VTContourImg* contour,
                               bool ecc000_140)
    : DMSampler(binaryImage, grayImage, decodeUnitSettings, contour, ecc000_140)
{
}

// The two point lists are matched by index, so p0 to p3 must come as top left, top right, bottom
// left, bottom right. A missing corner gives an empty reference.
VTRef<VTMatrix> DMOrthoSampler::createTransform(const VTRef<ResultPoint>& p0, const VTRef<ResultPoint>& p1,
                                                const VTRef<ResultPoint>& p2, const VTRef<ResultPoint>& p3,
                                                int dimX, int dimY)
{
    if (!p0 || !p1 || !p2 || !p3)
        return VTRef<VTMatrix>();
    const float x = static_cast<float>(dimX), y = static_cast<float>(dimY);
    const std::vector<VTPoint_<float>> grid = {{0.0f, 0.0f}, {x, 0.0f}, {0.0f, y}, {x, y}};
    const std::vector<VTPoint_<float>> points = {
        {p0->getX(), p0->getY()}, {p1->getX(), p1->getY()}, {p2->getX(), p2->getY()}, {p3->getX(), p3->getY()}};
    return VTTransform::GetPerspectiveTransform(grid, points);
}

VTRef<KJQSamplerResult> DMOrthoSampler::SupplementLocationInfo(const KJQ_CodeArea* area,
                                                               const CImageParameters* params)
{
    if (!area || !image || image->empty())
        return VTRef<KJQSamplerResult>();
    int dimX = area->dataMatrixModuleCounts[0], dimY = area->dataMatrixModuleCounts[1];
    const int ms = MathUtils::round(area->moduleSize);
    EdgeHint hints[4] = {{false, 0}, {false, 0}, {false, 0}, {false, 0}};
    bool edgesGiven = false;
    ResultPointList c;
    if (dimX > 0 && dimY > 0) {
        const VTPoint_<int>* q = area->GetVertices();
        // Each position is the middle of one side, in the order top, right, bottom, left that
        // findCornersAndDimension expects of its hints.
        const int positions[4] = {(q[0].y + q[1].y) / 2, (q[1].x + q[2].x) / 2, (q[2].y + q[3].y) / 2,
                                  (q[3].x + q[0].x) / 2};
        for (int i = 0; i < 4; ++i) {
            // A side whose flag is false gets its position from the zone's outline and is not
            // searched for; the sides with the flag set are still scanned.
            if (!area->dataMatrixEdgeCompleted[i]) {
                hints[i] = {true, positions[i]};
                edgesGiven = true;
            }
        }
        c = findCornersAndDimension(dimX, dimY, ms, params, hints, edgesGiven, area);
    } else {
        c = findCornersAndDimension(dimX, dimY, ms, params, nullptr, false, area);
    }
    VTRef<KJQSamplerResult> result = resultFromCorners(c, dimX, dimY, edgesGiven);
    if (!result)
        return result;
    // presetCorners is filled during the corner search, and only for an exact size match, so it
    // can be read only after that call.
    result->areaPoints = presetCorners;
    return result;
}

void DMOrthoSampler::splitMergedRuns(std::vector<int>& runs)
{
    // Too few runs give no module to trust.
    if (runs.size() < 6)
        return;
    // A pair of neighbouring runs spans two modules however blur shifts
    // the edge between them: their median half-sum is the module.
    std::vector<int> pairs;
    pairs.reserve(runs.size() - 1);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        pairs.push_back(runs[i] + runs[i + 1]);
    // The median ignores a few pairs that contain a joined run: 4, 4, 4, 12, 4, 4, 4, 4 has pair
    // sums of 8 and 16, the median is 8 and the module 4.
    std::nth_element(pairs.begin(), pairs.begin() + pairs.size() / 2, pairs.end());
    const double module = 0.5 * pairs[pairs.size() / 2];
    if (!(module > 0.0))
        return;
    // A timing edge alternates every module: a longer run is one where a
    // stain or a damaged corner joined modules, and the edge's count would
    // come out short. Many joined modules make no timing edge at all: those
    // runs stay for the run test to refuse.
    std::vector<int> modules(runs.size());
    std::size_t added = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Adding 0.25 makes a run count as n modules from n - 0.25 upward: at module 4, 7 pixels
        // are two modules and 6 are one. The lower bound of 1 keeps short runs from vanishing.
        modules[i] = std::max(1, static_cast<int>(runs[i] / module + 0.25));
        added += static_cast<std::size_t>(modules[i] - 1);
    }
    // Eight runs may gain at most two, so the 12 above is just allowed to become three runs of 4.
    if (added == 0 || 4 * added > runs.size())
        return;
    std::vector<int> split;
    split.reserve(runs.size() + added);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int r = runs[i], n = modules[i];
        for (int k = 0; k < n; ++k)
            split.push_back((r * (k + 1)) / n - (r * k) / n);
    }
    runs.swap(split);
}

// Tests one image line between two bounds, both exclusive. A solid edge passes on its share of
// dark pixels; a timing edge passes when its cleaned runs are all near one period. Only a timing
// edge that passes updates horizontalPeriod or verticalPeriod, and a solid test leaves period
// alone too, so the values of the last timing edge survive the solid scans.
bool DMOrthoSampler::calcVaildTransitionsBetween(int from, int to, int position, bool alongRow, bool solid,
                                                 int& count, double& period, bool keepParity)
{
    count = 0;
    if (!image || image->empty() || position < 0 || position >= (alongRow ? rows() : cols()))
        return false;
    const int limit = alongRow ? cols() : rows();
    const int first = std::max(from + 1, 0), last = std::min(to - 1, limit - 1);
    if (first > last)
        return false;
    auto dark = [&](int v) { return alongRow ? darkAt(v, position) : darkAt(position, v); };
    std::vector<int> runs;
    bool colour = dark(first);
    int run = 0;
    for (int v = first; v <= last; ++v) {
        const bool d = dark(v);
        if (d != colour) {
            runs.push_back(run);
            run = 0;
            colour = d;
        }
        ++run;
    }
    runs.push_back(run);
    int startColour = solid ? 255 : (dark(first) ? 255 : 0);
    if (solid) {
        // The first run counts as dark whatever it is: a light start fails.
        long darkPixels = 0;
        // Runs alternate, so the even indices share the colour of the first run.
        for (std::size_t i = 0; i < runs.size(); i += 2)
            darkPixels += dark(first) ? runs[i] : 0;
        count = static_cast<int>(runs.size());
        // The share is taken of the full distance with both bounds, not of the pixels scanned:
        // from 0 to 99 needs more than 80 dark pixels out of 98.
        return darkPixels > 0.8 * (std::abs(to - from) + 1);
    }
    deNoiseInFinderPattern(runs, noiseRunLimit, moduleSizeHint, 0, &startColour);
    splitMergedRuns(runs);
    count = static_cast<int>(runs.size());
    if (count < 2)
        return false;
    double span = to - from - 1;
    period = span / count;
    std::size_t checkFrom = 0;
    const int parity = isEcc000_140 ? 1 : 0;
    // An ordinary symbol has an even number of modules on a side, ECC 000-140 an odd one. A count
    // of the wrong parity suggests a sliver at one end, which is dropped if it is shorter than the
    // period of the rest: a 3 before twenty runs of 4 leaves 20 runs. keepParity skips this.
    if (!keepParity && (count & 1) != parity) {
        if (alongRow) {
            span -= runs.front();
            period = span / (count - 1);
            if (runs.front() < period) {
                runs.erase(runs.begin());
                --count;
            }
        } else {
            const int m = runs.back();
            span -= m;
            period = span / (count - 1);
            // A column may have its sliver at either end; the last run goes first if it is the
            // shorter one, otherwise the first run is left out of the count and of the check
            // below.
            if (m < runs.front() && m < period) {
                runs.pop_back();
                --count;
            } else if (period > runs.front()) {
                startColour = startColour == 255 ? 0 : 255;
                --count;
                checkFrom = 1;
            }
        }
    }
    for (std::size_t i = checkFrom; i < runs.size(); ++i) {
        const double r = runs[i];
        // This accepts runs from 0.4 to 2.5 periods: at period 4, from 2 to 10 pixels.
        if (std::fabs(r - period) > 1.5 * std::min(r, period))
            return false;
    }
    (alongRow ? horizontalPeriod : verticalPeriod) = static_cast<float>(period);
    return true;
}

// Returns the corners, or an empty list as soon as a side that has no hint cannot be found or the
// counts fit no size. dimX and dimY are written only when no edges were given; otherwise the
// zone's counts stand.
ResultPointList DMOrthoSampler::findCornersAndDimension(int& dimX, int& dimY, int ms, const CImageParameters*,
                                                        const EdgeHint* edges, bool edgesGiven,
                                                        const KJQ_CodeArea* area)
{
    ResultPointList none;
    if (!image || image->empty() || !area)
        return none;
    // Modules under 5 pixels tolerate no noise run, because a real module may be that short; from
    // 16 pixels the limit is an eighth of the module, so 24 gives 3.
    noiseRunLimit = ms < 5 ? 0 : (ms < 16 ? 1 : ms >> 3);
    moduleSizeHint = static_cast<float>(ms);
    // The margin is a fifth of the shorter image side, held between 2 and 6 modules: ms = 5 and a
    // side of 200 give 40, cut to 30.
    const int margin = static_cast<int>(std::min(6.0 * ms, std::max(2.0 * ms, 0.2 * std::min(rows(), cols()))));
    int left = 0, right = 0, top = 0, bottom = 0;
    detectRectBound(left, right, top, bottom, margin, area);
    if (left >= right || top >= bottom || StopRequested(settings))
        return none;
    auto known = [&](int i) { return edges && edges[i].first; };
    const int minRuns = edgesGiven ? 5 : 7;
    int count = 0;
    double period = 0.0;

    int R = -1, cy = 0;
    if (known(1)) {
        R = edges[1].second;
        cy = dimY > 0 ? dimY : 0;
    } else {
        // The scan goes inward through an eighth of the width and takes the first column that
        // passes: bounds 10 and 90 try x from 89 down to 80. Its run count is the number of rows.
        for (int x = right - 1; x >= right - (right - left) / 8 && R < 0; --x)
            if (calcVaildTransitionsBetween(top, bottom, x, false, false, count, period, edgesGiven) &&
                count > minRuns) {
                R = x;
                cy = count;
            }
        if (R < 0)
            return none;
    }
    int T = -1, cx = 0;
    if (known(0)) {
        T = edges[0].second;
        cx = dimX > 0 ? dimX : 0;
    } else {
        // The count along the top row is the number of columns. This scan has to precede the left
        // one, which measures its steps in horizontalPeriod.
        for (int y = top + 1; y <= top + (bottom - top) / 8 && T < 0; ++y)
            if (calcVaildTransitionsBetween(left, right, y, true, false, count, period, edgesGiven) &&
                count > minRuns) {
                T = y;
                cx = count;
            }
        if (T < 0)
            return none;
    }
    const int leftLimit = left + (right - left) / 8;
    int Lc = -1;
    if (known(3)) {
        Lc = edges[3].second;
    } else {
        for (int x = left + 1; x <= leftLimit && Lc < 0; ++x)
            if (calcVaildTransitionsBetween(top, bottom, x, false, true, count, period, false))
                Lc = x;
        if (Lc < 0)
            return none;
        bool another = false;
        // Looks for solid columns from half a module further in. If there are none, the bar is
        // thin behind Lc and left is taken to lie too far inside, so it moves out by 0.4 modules:
        // at period 5, from 10 to 8.
        for (int x = static_cast<int>(Lc + 0.5f * horizontalPeriod); x <= leftLimit && !another; ++x)
            another = calcVaildTransitionsBetween(top, bottom, x, false, true, count, period, false);
        if (!another)
            left = std::max(0, static_cast<int>(left - 0.4f * horizontalPeriod));
    }
    const int bottomLimit = bottom - (bottom - top) / 8;
    int Bs = -1;
    if (known(2)) {
        Bs = edges[2].second;
    } else {
        for (int y = bottom - 1; y >= bottomLimit && Bs < 0; --y)
            if (calcVaildTransitionsBetween(left, right, y, true, true, count, period, false))
                Bs = y;
        if (Bs < 0)
            return none;
    }
    if (!known(3)) {
        bool another = false;
        for (int y = static_cast<int>(bottom - 0.5f * horizontalPeriod); y >= bottomLimit && !another; --y)
            another = calcVaildTransitionsBetween(left, right, y, true, true, count, period, false);
        if (!another)
            bottom = std::min(rows() - 1, static_cast<int>(bottom + 0.4f * horizontalPeriod));
    }

    bool exact = false;
    int columns = cx, rowsCount = cy;
    if (isEcc000_140) {
        // Symbols of this kind must be square with an odd side; they skip the size table.
        if (cx != cy || !(cy & 1))
            return none;
        columns = rowsCount = cy;
    } else {
        // The table keeps rows <= columns: any tall pair is looked up exchanged.
        const bool tall = cx < cy;
        const int r = tall ? cx : cy, c = tall ? cy : cx;
        if (findSize(r, c) >= 0) {
            exact = true;
        } else {
            // Blur can make a count miss by a little, so the closest table size is used; with
            // edges given the search gets a limit of 4 instead of an open one.
            const int best = nearestSize(r, c, edgesGiven ? 4 : INT_MAX);
            if (best < 0)
                return none;
            // The table's larger side goes back to the rows for a tall symbol, undoing the
            // exchange made for the lookup.
            rowsCount = tall ? SYMBOLCOLS()[best] : SYMBOLROWS()[best];
            columns = tall ? SYMBOLROWS()[best] : SYMBOLCOLS()[best];
        }
    }
    if (!edgesGiven) {
        dimX = columns;
        dimY = rowsCount;
    }
    // Hints replace the detected bounds only now, since the scans above ran between the detected
    // ones.
    if (known(0))
        top = edges[0].second;
    if (known(1))
        right = edges[1].second;
    if (known(2))
        bottom = edges[2].second;
    if (known(3))
        left = edges[3].second;
    if (0 < left && left < right && right < cols() && 0 < top && top < bottom && bottom < rows())
        judgeBorderByTRModule(left, right, top, bottom, dimX, dimY, T, R);

    auto corner = [edgesGiven](int x, int y) {
        if (!edgesGiven) {
            x = std::max(x, 0);
            y = std::max(y, 0);
        }
        return MakeRef<ResultPoint>(x, y, edgesGiven);
    };
    // The bounds lie just outside the symbol, so each corner is set one pixel inward.
    ResultPointList corners = {corner(left + 1, top + 1), corner(right - 1, top + 1), corner(left + 1, bottom - 1),
                               corner(right - 1, bottom - 1)};
    // These corners come from the lines that passed the scans, or from hints, and not from the
    // bounds moved above.
    if (exact && !isEcc000_140) {
        presetCorners.push_back(corner(Lc + 1, T + 1));
        presetCorners.push_back(corner(R - 1, T + 1));
        presetCorners.push_back(corner(Lc + 1, Bs - 1));
        presetCorners.push_back(corner(R - 1, Bs - 1));
    }
    return corners;
}

// Compares the light gap at the top right corner along the timing row and the timing column, each
// in modules. The side with the smaller gap is taken to be cut short, so its bound moves outward;
// the other bound stays.
void DMSampler::judgeBorderByTRModule(int& left, int& right, int& top, int& bottom, int dimX, int dimY,
                                      int timingRow, int timingColumn)
{
    if (!image || image->empty() || dimX < 1 || dimY < 1 || timingRow < 0 || timingRow >= rows() ||
        timingColumn < 0 || timingColumn >= cols())
        return;
    const float mw = static_cast<float>(right - left) / static_cast<float>(dimX);
    const float mh = static_cast<float>(bottom - top) / static_cast<float>(dimY);
    if (!(mw > 0.0f) || !(mh > 0.0f))
        return;
    int gapH = 0;
    for (int x = std::min(right, cols() - 1); x > left && !darkAt(x, timingRow); --x)
        ++gapH;
    // A light stretch of over two modules is no single corner module, so the bounds are left as
    // they are.
    if (gapH > 2.0f * mw)
        return;
    int gapV = 0;
    for (int y = std::max(top, 0); y < bottom && !darkAt(timingColumn, y); ++y)
        ++gapV;
    if (gapV > 2.0f * mh)
        return;
    // gapH / gapV against mw / mh without dividing by a gap of 0.
    if (static_cast<float>(gapH) * mh > static_cast<float>(gapV) * mw)
        top = std::max(0, static_cast<int>(top - std::min(std::fabs(gapH * mh / mw - gapV), 0.5f * mh)));
    else
        right = std::min(cols() - 1, static_cast<int>(right + std::min(std::fabs(gapV * mw / mh - gapH), 0.5f * mw)));
}

}  // namespace kjq
}  // namespace veltrosan
