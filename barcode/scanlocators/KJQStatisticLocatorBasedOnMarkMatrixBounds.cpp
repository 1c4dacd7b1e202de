// Code bounds on a mark lattice: projection profiles along the lattice
// directions, the bound walk, the corners, the edge refit and the corners
// kept inside the image.

#include <algorithm>
#include <climits>
#include <cmath>

#include "ostrune/MathUtils.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

namespace veltrosan {
namespace kjq {

namespace {

// Finds where a code ends on a lattice of mark centres. Marks are projected across a lattice
// direction into bins one pitch wide, the bounds are walked outwards from the fullest bin, and the
// bin bounds are turned back into lines whose crossings are the corners. The projection, the bin
// count and the line construction must share one origin and one angle convention, or the corners
// drift away from the marks. Both lattice variants write their corners to areaVertices.
// AdjustBoundOfCodeArea later refits those edges to the mark centres and moves the corners into
// the image.
constexpr double kPi = 3.141592653;

struct PixelRect {
    int x0, y0, x1, y1;
};

// Converts a block region to pixels, with x1 and y1 one past the last pixel. Block side 32 and
// region {1, 2, 0, 3, 1} give blocks of 64 pixels, x from 0 to 256 and y from 64 to 192.
PixelRect RegionPixels(const int* region, int blockSide)
{
    const int a = blockSide << region[4];
    return {a * region[2], a * region[0], a + a * region[3], a + a * region[1]};
}

// Distance of p across lines running at angle, which turns clockwise on screen because y points
// down. Up to 90 degrees it is measured from the bottom left corner, above that from the top left,
// so points of the rectangle never come out negative. In a 100 by 100 rectangle at the origin,
// (20, 70) gives 35 at 45 degrees and 63 at 135.
int ProjectionCoordinate(int angle, const PixelRect& r, const VTPoint_<int>& p)
{
    const double s = std::sin(angle * kPi / 180), c = std::cos(angle * kPi / 180);
    if (angle <= 90)
        return static_cast<int>((r.y1 - p.y) * c + (p.x - r.x0) * s);
    return static_cast<int>((p.y - r.y0) * std::fabs(c) + (p.x - r.x0) * s);
}

// The span is the coordinate of the corner farthest from the origin. The extra bin takes the
// remainder: width 128 at 90 degrees with bins of 10 gives 128 / 10 + 1 = 13 bins. binSize must be
// positive.
int BinCount(int angle, const PixelRect& r, int binSize)
{
    const double s = std::sin(angle * kPi / 180), c = std::fabs(std::cos(angle * kPi / 180));
    const double span = (r.x1 - r.x0) * s + (r.y1 - r.y0) * c + (angle <= 90 ? 0.5 : 0.0);
    return static_cast<int>(span) / binSize + 1;
}

// The line of projection coordinate v: y = slope x + intercept, or x = v
// for a vertical direction; intercepts are truncated before intersecting.
struct ProjectionLine {
    bool vertical = false;
    double slope = 0;
    int intercept = 0;
};

// Inverse of ProjectionCoordinate: the points of the returned line have coordinate v. A change to
// the origin or the angle split in one must be made in the other.
ProjectionLine LineAt(int angle, const PixelRect& r, int v)
{
    ProjectionLine line;
    const double s = std::sin(angle * kPi / 180), c = std::cos(angle * kPi / 180);
    // Tested exactly, because the cosine computed for 90 degrees is not exactly zero and the slope
    // would become huge.
    if (angle == 90) {
        line.vertical = true;
        line.intercept = r.x0 + v;
        return line;
    }
    if (angle == 0) {
        line.intercept = r.y1 - v;
        return line;
    }
    line.slope = s / c;
    const double b = angle < 90 ? r.y1 - (r.x0 * s + v) / c : r.y0 + (v + r.x0 * s) / std::fabs(c);
    // Near-vertical lines can have intercepts beyond the int range, and casting such a value is
    // undefined, hence the clamp.
    line.intercept = static_cast<int>(std::max(-1e9, std::min(1e9, b)));
    return line;
}

// Corner of two projection lines. Parallel lines have no crossing and yield a placeholder point,
// so callers should pass two different directions.
VTPoint_<int> Cross(const ProjectionLine& a, const ProjectionLine& b)
{
    if (a.vertical && b.vertical)
        return VTPoint_<int>(a.intercept, 0);
    if (a.vertical || b.vertical) {
        const ProjectionLine& v = a.vertical ? a : b;
        const ProjectionLine& o = a.vertical ? b : a;
        const double y = o.slope * v.intercept + o.intercept;
        return VTPoint_<int>(v.intercept, static_cast<int>(std::max(-1e9, std::min(1e9, y))));
    }
    // Subtracting the two line equations leaves x * (slope a - slope b) = intercept b - intercept
    // a.
    const double d = a.slope - b.slope;
    if (std::fabs(d) < 1e-12)
        return VTPoint_<int>(0, a.intercept);
    const double x = (b.intercept - a.intercept) / d;
    const double y = a.slope * x + a.intercept;
    return VTPoint_<int>(static_cast<int>(std::max(-1e9, std::min(1e9, x))),
                         static_cast<int>(std::max(-1e9, std::min(1e9, y))));
}

bool SameCorners(const std::vector<VTPoint_<int>>& corners, const VTPoint_<int>* v)
{
    for (int i = 0; i < 4; ++i)
        if (!(corners[static_cast<size_t>(i)] == v[i]))
            return false;
    return true;
}

// One walk of the bound from the peak; returns the bound.
int Walk(const std::vector<int>& h, int peak, int step, bool isDotCode, bool stopAtEmpty, int maxGap,
         const std::vector<std::pair<int, int>>* extents)
{
    const int n = static_cast<int>(h.size());
    int bound = peak;
    // With extents, the gap is measured between the marks themselves and not in whole bins. If one
    // bin's marks end at 58 and the next filled bin's begin at 71, the gap is 13, however many
    // bins lie between.
    if (extents) {
        int current = peak;
        for (int d = peak + step; d >= 0 && d < n; d += step) {
            int e = d;
            while (e >= 0 && e < n && h[static_cast<size_t>(e)] == 0)
                e += step;
            if (e < 0 || e >= n)
                break;
            if (stopAtEmpty && e != d)
                break;
            // Set before the gap test, so a walk ended by a wide gap still takes in the bin after
            // the last joined one.
            bound = d;
            const std::pair<int, int>& cur = (*extents)[static_cast<size_t>(current)];
            const std::pair<int, int>& next = (*extents)[static_cast<size_t>(e)];
            const long long gap = step > 0 ? static_cast<long long>(next.first) - cur.second
                                           : static_cast<long long>(cur.first) - next.second;
            if (gap > maxGap)
                break;
            current = e;
        }
        return bound;
    }
    // Without extents, a bin holding a single mark is weak: it does not move the bound, and the
    // next filled bin decides. Counts 5, 4, 1, 3 from the peak reach the 3. Counts 5, 4, 1, 1 stop
    // at the 4, but for DotCode they reach the last 1.
    const int strong = isDotCode ? 1 : 2;
    bool weak = false;
    int empty = 0;
    for (int d = peak + step; d >= 0 && d < n; d += step) {
        const int v = h[static_cast<size_t>(d)];
        if (v == 0) {
            // The walk ends at the maxGap-th empty bin in a row, so maxGap 1 stops at the first
            // one.
            if (stopAtEmpty || ++empty >= maxGap)
                break;
            continue;
        }
        if (!weak) {
            if (v >= 2) {
                bound = d;
            } else {
                weak = true;
            }
            empty = 0;
        } else if (v >= strong) {
            bound = d;
            weak = false;
            empty = 0;
        } else {
            break;
        }
    }
    return bound;
}

}  // namespace

// Walks both ways from the fullest bin, which needs at least 3 marks. A result of two bins or
// fewer is dropped, its peak is zeroed and the next peak is tried, so the loop must end. The
// histogram may therefore be changed, and callers that need the true counts afterwards project
// again.
void FindTwoBound(std::vector<int>& histogram, int* bounds, bool isDotCode, bool stopAtEmpty, int maxGap,
                  const std::vector<std::pair<int, int>>* extents)
{
    bounds[0] = bounds[1] = 0;
    for (;;) {
        const auto top = std::max_element(histogram.begin(), histogram.end());
        if (top == histogram.end() || *top < 3)
            return;
        const int peak = static_cast<int>(top - histogram.begin());
        bounds[0] = Walk(histogram, peak, -1, isDotCode, stopAtEmpty, maxGap, extents);
        bounds[1] = Walk(histogram, peak, 1, isDotCode, stopAtEmpty, maxGap, extents) + 1;
        if (bounds[1] - bounds[0] > 2)
            return;
        // Equal bounds tell the caller that nothing was found if no further peak qualifies.
        bounds[1] = bounds[0];
        *top = 0;
    }
}

// True when the profile is solid: more than 3 marks in each bin inside the bounds and none
// outside. {0, 5, 4, 6, 0} with bounds (1, 4) is true, while a 3 inside or a 1 outside makes it
// false.
bool CheckNeedFindBoundAgain(const std::vector<int>& histogram, const int* bounds)
{
    for (int i = 0; i < static_cast<int>(histogram.size()); ++i) {
        const int v = histogram[static_cast<size_t>(i)];
        if (i >= bounds[0] && i < bounds[1] ? v <= 3 : v != 0)
            return false;
    }
    return true;
}

// The pitches are crossed: bounds on direction 0 count bins of pitches[1], those on direction 1
// bins of pitches[0]. Bound 3 with pitch 8 is the line at coordinate 24. In the corner order used
// here, edges 0 and 2 run along direction 0 and edges 1 and 3 along direction 1, which FixBound
// relies on when it picks a pitch per edge.
void FindFourVertex(std::vector<VTPoint_<int>>& corners, const int* directions, const int* pitches,
                    const int* bounds, const int* region, int blockSide)
{
    const PixelRect r = RegionPixels(region, blockSide);
    const ProjectionLine aLo = LineAt(directions[0], r, bounds[0] * pitches[1]);
    const ProjectionLine aHi = LineAt(directions[0], r, bounds[1] * pitches[1]);
    const ProjectionLine bLo = LineAt(directions[1], r, bounds[2] * pitches[0]);
    const ProjectionLine bHi = LineAt(directions[1], r, bounds[3] * pitches[0]);
    corners = {Cross(aLo, bHi), Cross(aLo, bLo), Cross(aHi, bLo), Cross(aHi, bHi)};
}

double KJQStatisticLocatorBasedOnMarkMatrix::CalcTwoPtsDistanceTo(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Histogram of the marks across angle, optionally limited to a quad, with the lowest and highest
// coordinate per bin. marks holds indexes into the centres of classIndex, and binSize must be
// positive.
void KJQStatisticLocatorBasedOnMarkMatrix::Projection(int angle, const int* region, const std::vector<int>& marks,
                                                      std::vector<int>& histogram, int blockSide, int binSize,
                                                      int classIndex, const VT_Quad* limit,
                                                      std::vector<std::pair<int, int>>* extents) const
{
    const PixelRect r = RegionPixels(region, blockSide);
    const int bins = BinCount(angle, r, binSize);
    histogram.assign(static_cast<size_t>(std::max(1, bins)), 0);
    // Empty bins keep the reversed pair, so the first mark sets both ends.
    if (extents)
        extents->assign(histogram.size(), {INT_MAX, INT_MIN});
    const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    for (int id : marks) {
        const VTPoint_<int>& p = centres[static_cast<size_t>(id)];
        if (limit && limit->CalcPointPositionRelation(p, 1) == VT_Quad::kPositionOutside)
            continue;
        const int g = ProjectionCoordinate(angle, r, p);
        const int bin = g / binSize;
        // The sign is tested on g and not on bin, because -3 / 10 truncates to 0 and would land in
        // the first bin.
        if (g < 0 || bin >= static_cast<int>(histogram.size()))
            continue;
        ++histogram[static_cast<size_t>(bin)];
        if (extents) {
            std::pair<int, int>& e = (*extents)[static_cast<size_t>(bin)];
            e.first = std::min(e.first, g);
            e.second = std::max(e.second, g);
        }
    }
}

// Narrows the bounds in rounds: bound A over the region, bound B over the marks inside band A,
// then again with the marks inside the resulting corners. If a later round fails, the corners of
// the round before stay in info and the result is still true.
bool KJQStatisticLocatorBasedOnMarkMatrix::LocateBoundWith90DegreeMatrix(std::vector<int>& marks, int blockSide,
                                                                         const int* region,
                                                                         MarkMatrixBarcodeInfo& info, int classIndex)
{
    const bool dotCode = targetType == TCT_DOTCODE;
    int pA = info.modulePitchA, pB = info.modulePitchB;
    // DotCode is binned at half the measured pitch, rounded up: 13 gives 7.
    if (dotCode) {
        pA = (pA + 1) / 2;
        pB = (pB + 1) / 2;
    }
    if (pA <= 0 || pB <= 0)
        return false;
    const int q = QuietZone();
    const PixelRect r = RegionPixels(region, blockSide);
    const int directions[2] = {info.pitchAngle, info.pitchAngleB};
    const int pitches[2] = {pA, pB};
    // Rounds drop marks from this copy, so the caller's list stays complete.
    std::vector<int> work = marks;
    bool found = false;
    // Each round shrinks to the marks inside the last corners; a fixed
    // point ends it long before the cap.
    for (int round = 0; round < 32; ++round) {
        const VTPoint_<int> rect[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        const VT_Quad regionQuad(rect);
        std::vector<int> profileA, profileB;
        std::vector<std::pair<int, int>> extents;
        int bounds[4] = {0, 0, 0, 0};
        Projection(directions[0], region, work, profileA, blockSide, pB, classIndex, &regionQuad, &extents);
        // A gap wider than the quiet zone ends the code: 4 modules at pitch 7 allow 28 pixels
        // between marks.
        FindTwoBound(profileA, bounds, dotCode, false, q * pB, &extents);
        if (bounds[0] >= bounds[1])
            return found;
        const double tb = directions[1] * kPi / 180;
        // Provisional B bounds across the whole region. The corners built from them enclose all of
        // band A, so the B profile counts just the marks of that band.
        bounds[2] = 0;
        bounds[3] = static_cast<int>(((r.y1 - r.y0) * std::fabs(std::cos(tb)) + (r.x1 - r.x0) * std::sin(tb) + 0.5) /
                                     pA) +
                    1;
        std::vector<VTPoint_<int>> corners;
        FindFourVertex(corners, directions, pitches, bounds, region, blockSide);
        VT_Quad limit(corners.data());
        Projection(directions[1], region, work, profileB, blockSide, pA, classIndex, &limit, &extents);
        FindTwoBound(profileB, bounds + 2, dotCode, false, q * pA, &extents);
        if (bounds[2] >= bounds[3])
            return found;
        // Long DotCode bounds are walked again if their profile is solid, this time stopping at
        // the first empty bin. The plain counts are projected anew first, because FindTwoBound may
        // have zeroed peaks.
        if (dotCode && bounds[3] - bounds[2] > 40) {
            Projection(directions[1], region, work, profileB, blockSide, pA, classIndex, &limit, nullptr);
            if (CheckNeedFindBoundAgain(profileB, bounds + 2)) {
                Projection(directions[0], region, work, profileA, blockSide, pB, classIndex, &regionQuad, nullptr);
                FindTwoBound(profileA, bounds, dotCode, true, q * pA, nullptr);
                // Projected again for the same reason: the walk just above may have changed
                // profile A.
                Projection(directions[0], region, work, profileA, blockSide, pB, classIndex, &regionQuad, nullptr);
                if (bounds[1] - bounds[0] > 40 && CheckNeedFindBoundAgain(profileA, bounds)) {
                    Projection(directions[1], region, work, profileB, blockSide, pA, classIndex, &limit, nullptr);
                    FindTwoBound(profileB, bounds + 2, dotCode, true, q * pA, nullptr);
                }
                // The new walk can fail as well, in which case the corners of an earlier round
                // stand.
                if (bounds[0] >= bounds[1] || bounds[2] >= bounds[3])
                    return found;
            }
        }
        FindFourVertex(corners, directions, pitches, bounds, region, blockSide);
        const VT_Quad final(corners.data());
        // A DotCode quad of area 24 or less is too small to keep, so it is not written to info.
        if (dotCode && std::abs(final.GetArea()) <= 24)
            return found;
        found = true;
        // Unchanged corners mean that another round would select the same marks.
        if (SameCorners(corners, info.areaVertices))
            return true;
        std::copy(corners.begin(), corners.end(), info.areaVertices);
        VT_Quad expanded(corners.data());
        // Widened by the mean pitch, so that marks on the code's border are not lost when the
        // corners run close to them.
        expanded.ExpandQuad((pB + pA) / 2);
        const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
        std::vector<int> inside;
        for (int id : work)
            if (expanded.CalcPointPositionRelation(centres[static_cast<size_t>(id)], 0) == VT_Quad::kPositionInside)
                inside.push_back(id);
        // With 12 marks or fewer the corners just written are final.
        if (inside.size() <= 12)
            return true;
        work.swap(inside);
    }
    return found;
}

// Tries the three axes of a hexagonal lattice, each paired with its perpendicular, and keeps the
// smallest rectangle. Pitch angle 20 gives the pairs 20 and 110, 80 and 170, 50 and 140.
bool KJQStatisticLocatorBasedOnMarkMatrix::LocateBoundWith60DegreeMatrix(std::vector<int>& marks, int blockSide,
                                                                         const int* region,
                                                                         MarkMatrixBarcodeInfo& info, int classIndex)
{
    const int m = info.modulePitchA;
    // Rows of a hexagonal lattice lie sqrt(3) / 2 of the pitch apart: pitch 10 gives 8.66, rounded
    // to 9.
    const int rowSpacing = static_cast<int>(m * 0.866 + 0.5);
    if (m <= 0 || rowSpacing <= 0)
        return false;
    bool found = false;
    long long smallest = 0;
    std::vector<VTPoint_<int>> kept;
    for (int k = 0; k <= 120; k += 60) {
        const int d1 = (info.pitchAngle + k) % 180, d2 = (info.pitchAngle + k + 90) % 180;
        const int directions[2] = {std::min(d1, d2), std::max(d1, d2)};
        const int pitches[2] = {rowSpacing, m};
        std::vector<int> low, high;
        int bounds[4];
        // The bin sizes must mirror the order of pitches, since FindFourVertex multiplies the
        // first bounds by pitches[1] and the second by pitches[0].
        Projection(directions[0], region, marks, low, blockSide, m, classIndex, nullptr, nullptr);
        Projection(directions[1], region, marks, high, blockSide, rowSpacing, classIndex, nullptr, nullptr);
        FindTwoBound(low, bounds, false, false, 1, nullptr);
        FindTwoBound(high, bounds + 2, false, false, 1, nullptr);
        // A failed direction would give a parallelogram of size 0 and win.
        if (bounds[0] >= bounds[1] || bounds[2] >= bounds[3])
            continue;
        std::vector<VTPoint_<int>> corners;
        FindFourVertex(corners, directions, pitches, bounds, region, blockSide);
        // The two directions are perpendicular, so the product of two adjacent sides is the area.
        const long long size =
            static_cast<long long>(CalcTwoPtsDistanceTo(corners[0], corners[1]) * CalcTwoPtsDistanceTo(corners[1], corners[2]));
        if (!found || size < smallest) {
            found = true;
            smallest = size;
            kept = corners;
        }
    }
    // If all three axes fail, areaVertices keeps its former values.
    if (found)
        std::copy(kept.begin(), kept.end(), info.areaVertices);
    return found;
}

// Refits each edge to the marks in its half of the code: turns it to the most frequent direction
// among pairs of marks, then shifts it half a pitch beyond the closest one. Needs the final
// pitches, which for DotCode are the halved ones.
void KJQStatisticLocatorBasedOnMarkMatrix::FixBound(MarkMatrixBarcodeInfo& info)
{
    const int s = info.modulePitchA + info.modulePitchB;
    VT_LineSegmentEnhanced edges[4];
    for (int i = 0; i < 4; ++i) {
        VT_LineSegmentEnhanced& edge = edges[i];
        edge = VT_LineSegmentEnhanced(info.areaVertices[i], info.areaVertices[(i + 1) % 4]);
        const int theta = edge.CalcAngle() % 180;
        const int far = static_cast<int>(std::fabs(edge.CalcDistanceToPoint(info.areaVertices[(i + 2) % 4])));
        const int along = i % 2 == 0 ? info.modulePitchA : info.modulePitchB;
        const int across = i % 2 == 0 ? info.modulePitchB : info.modulePitchA;
        const int band = static_cast<int>(1.2 * along);
        std::vector<VTPoint_<int>> half, near;
        int closest = INT_MAX;
        for (const VTPoint_<int>& p : info.markCentres) {
            const int d = static_cast<int>(std::fabs(edge.CalcDistanceToPoint(p)));
            // Marks nearer the opposite edge are left to that edge.
            if (d > far / 2)
                continue;
            half.push_back(p);
            closest = std::min(closest, d);
            if (d < band)
                near.push_back(p);
        }
        // Count 0 with angle 255 stands for a side that was not measured.
        info.sideLineCount(i) = 0;
        info.sideLineAngle(i) = 255;
        // With 14 marks or fewer the edge keeps its place and direction.
        if (half.size() <= 14) {
            edge.StretchLength(LSPA_MIDDLE_POINT, 2.0f, LSLTM_RATIO);
            continue;
        }
        // Offsets of pair angles from the edge, folded so that 179 and 1 are near.
        auto offset = [theta](const VTPoint_<int>& p, const VTPoint_<int>& q) {
            // Edge angle 179 and pair angle 1 give -178, folded to 2.
            int d = VT_LineSegmentEnhanced(p, q).CalcAngle() % 180 - theta;
            if (d >= 90)
                d -= 180;
            if (d < -90)
                d += 180;
            return d;
        };
        // Votes for offsets from -5 to 5 degrees, with index 5 meaning no offset. The first set
        // takes pairs from the whole half but skips close ones, whose angle is coarse on integer
        // centres. The second takes all pairs near the edge.
        int first[11] = {0}, second[11] = {0};
        for (size_t a = 0; a < half.size(); ++a)
            for (size_t b = a + 1; b < half.size(); ++b)
                if (std::abs(half[a].x - half[b].x) >= s || std::abs(half[a].y - half[b].y) >= s) {
                    const int d = offset(half[a], half[b]);
                    if (d >= -5 && d <= 5)
                        ++first[d + 5];
                }
        for (size_t a = 0; a < near.size(); ++a)
            for (size_t b = a + 1; b < near.size(); ++b) {
                const int d = offset(near[a], near[b]);
                if (d >= -5 && d <= 5)
                    ++second[d + 5];
            }
        if (near.size() >= 2) {
            const int g = *std::max_element(second, second + 11) == 0
                              ? 5
                              : static_cast<int>(std::max_element(second, second + 11) - second);
            // Adds the two neighbouring bins, as the pairs of one line can spread over adjacent
            // degrees. The sum is capped to fit a byte.
            const int count = second[g] + (g > 0 ? second[g - 1] : 0) + (g < 10 ? second[g + 1] : 0);
            info.sideLineCount(i) = static_cast<std::uint8_t>(std::min(255, count));
            info.sideLineAngle(i) = static_cast<std::uint8_t>(theta + g - 5);
        }
        if (*std::max_element(first, first + 11) > 0) {
            const int g1 = static_cast<int>(std::max_element(first, first + 11) - first);
            // Turns of up to 3 degrees are applied. A peak at 4 or 5 leaves the direction as it
            // was.
            if (g1 >= 2 && g1 <= 8)
                edge.Rotate(LSPA_MIDDLE_POINT, g1 - 5);
        }
        // Leaves the closest mark half a pitch from the edge. At pitch 10, a closest distance of 9
        // shifts it by 4 and a distance of 2 by -3. closest is set here, because at least 15 marks
        // passed the test above.
        edge.TranslateBasedOnAngle(edge.CalcAngle() + 90, closest - across / 2);
        edge.StretchLength(LSPA_MIDDLE_POINT, 2.0f, LSLTM_RATIO);
    }
    // A separate loop, because fitting an edge reads the old vertices and a corner needs both of
    // its edges finished. Corner i joins edges i - 1 and i, and parallel edges keep the old
    // corner.
    for (int i = 0; i < 4; ++i) {
        VTPoint_<int> corner;
        const VT_LS_Intersection_Status status = edges[i].CalcIntersectionOfTwoLinesEnhanced(edges[(i + 3) % 4], corner);
        if (status != LSIS_PARALLEL && status != LSIS_SAME_LINE)
            info.areaVertices[i] = corner;
    }
}

// Refits each zone, then brings its corners into the image by sliding whole edges, so that the
// sides keep their directions where possible.
void KJQStatisticLocatorBasedOnMarkMatrix::AdjustBoundOfCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int width,
                                                                 int height)
{
    for (VTRef<KJQ_CodeArea>& zone : zones) {
        MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
        FixBound(info);
        VTPoint_<int>* v = info.areaVertices;
        for (int i = 0; i < 4; ++i) {
            // Each move puts the vertex on a border; two edges parallel to
            // that border leave it where it is, so the tries are bounded.
            for (int tries = 0; tries < 8; ++tries) {
                int border;
                // The borders are 0 left, 1 right, 2 top and 3 bottom. They are tested one at a
                // time, so a vertex beyond two borders can need several tries.
                if (v[i].x < 0)
                    border = 0;
                else if (v[i].x > width - 1)
                    border = 1;
                else if (v[i].y < 0)
                    border = 2;
                else if (v[i].y > height - 1)
                    border = 3;
                else
                    break;
                VTPoint_<int>& v0 = v[i];
                VTPoint_<int>& v1 = v[(i + 1) % 4];
                VTPoint_<int>& v2 = v[(i + 2) % 4];
                VTPoint_<int>& v3 = v[(i + 3) % 4];
                VT_LineSegmentEnhanced e0(v0, v1), e1(v1, v2), e2(v2, v3), e3(v3, v0);
                // Finds where the line of e meets the violated border, with the other coordinate
                // clamped into the image. Fails if the line gives no finite crossing.
                auto onBorder = [&](const VT_LineSegmentEnhanced& e, VTPoint_<int>& p) {
                    bool ok = true;
                    if (border < 2) {
                        const int x = border == 0 ? 0 : width - 1;
                        const float y = e.CalcY(x, ok);
                        if (!ok || !std::isfinite(y))
                            return false;
                        p = VTPoint_<int>(x, std::max(0, std::min(height - 1, static_cast<int>(std::max(-1e9f, std::min(1e9f, y))))));
                    } else {
                        const int y = border == 2 ? 0 : height - 1;
                        const float x = e.CalcX(y, ok);
                        if (!ok || !std::isfinite(x))
                            return false;
                        p = VTPoint_<int>(std::max(0, std::min(width - 1, static_cast<int>(std::max(-1e9f, std::min(1e9f, x))))), y);
                    }
                    return true;
                };
                VTPoint_<int> p0, p1;
                const bool has0 = onBorder(e0, p0), has1 = onBorder(e3, p1);
                // Estimates the area lost by a move as the length of the sliding edge times the
                // distance it slides. An edge of 100 moved by 10 costs 1000 and is preferred to
                // one of 200 moved by 10.
                auto cost = [](double a, double b) {
                    return static_cast<long long>(std::min(a * b, static_cast<double>(INT_MAX)));
                };
                const long long c0 = has0 ? cost(CalcTwoPtsDistanceTo(v0, v3), CalcTwoPtsDistanceTo(v0, p0)) : INT_MAX;
                const long long c1 = has1 ? cost(CalcTwoPtsDistanceTo(v0, v1), CalcTwoPtsDistanceTo(v0, p1)) : INT_MAX;
                // Neither edge reaches the border, so the vertex is clamped by itself.
                if (!has0 && !has1) {
                    v0 = VTPoint_<int>(std::max(0, std::min(width - 1, v0.x)), std::max(0, std::min(height - 1, v0.y)));
                    break;
                }
                VTPoint_<int> moved;
                if (c0 < c1) {
                    // Edge 3 ends at v0, so placing that end on p0 shifts the edge in parallel. v3
                    // then has to follow to where the shifted edge meets edge 2, or the side would
                    // change direction.
                    e3.TranslateToPoint(p0, LSPA_END_POINT);
                    v0 = p0;
                    if (e3.CalcIntersectionOfTwoLinesEnhanced(e2, moved) < LSIS_PARALLEL)
                        v3 = moved;
                } else {
                    // The mirrored case: edge 0 starts at v0 and slides along edge 3, and v1
                    // follows on edge 1.
                    e0.TranslateToPoint(p1, LSPA_START_POINT);
                    v0 = p1;
                    if (e0.CalcIntersectionOfTwoLinesEnhanced(e1, moved) < LSIS_PARALLEL)
                        v1 = moved;
                }
            }
            // Catches a vertex still outside after the last try.
            v[i] = VTPoint_<int>(std::max(0, std::min(width - 1, v[i].x)), std::max(0, std::min(height - 1, v[i].y)));
        }
        // The zone gets the vertices once all four are settled, because moving one can also move a
        // neighbour.
        zone->SetVertices(info.areaVertices);
    }
}

}  // namespace kjq
}  // namespace veltrosan
