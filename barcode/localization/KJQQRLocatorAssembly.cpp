// Linking finder patterns through the polygon index and assembling triples.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "localization/KJQQRLocatorBase.h"
#include "localization/QRPatternGeometry.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

using namespace qrgeometry;

namespace {

// Indexed by lengthClass.
const int c_perpectiveAngleDif[3] = {30, 40, 50};
// Longest over shortest leg that IsQRCode accepts. The same value less 0.3 is the limit up to
// which legs count as equal, so class 0 takes ratios up to 1.2 as equal and up to 1.5 as a
// tolerable difference.
const float c_LengthSameTiltProtectRatio[3] = {1.5f, 1.7f, 1.9f};
// Degrees a leg of a sheared symbol may turn from the corner pattern's sides.
constexpr int kShearedLegTolerance = 10;

int ClassIndex(std::int8_t lengthClass)
{
    // An unset class of -1 becomes 0, the strictest entry of both tables, and anything above 2
    // uses the loosest one.
    return std::min(2, std::max(0, static_cast<int>(lengthClass)));
}

bool CmpByValue2(const std::pair<int, float>& a, const std::pair<int, float>& b)
{
    return a.second < b.second;
}

// Area ratio (larger / smaller, above 1) of two finder patterns with the
// foreshortening along the line joining them allowed for. In perspective the
// farther pattern shrinks across that line by the depth ratio and along it by
// about its square, so the width ratio across the line, squared, is the area
// ratio of a pair the same size. It never falls below the side ratio of two
// squares of those areas.
float ForeshortenedAreaRatio(const AssemblingQRPatternInfo& a, const AssemblingQRPatternInfo& b, float areaRatio)
{
    const float dx = static_cast<float>(b.centre.x - a.centre.x), dy = static_cast<float>(b.centre.y - a.centre.y);
    if (dx == 0 && dy == 0)
        return areaRatio;
    const bool aLarger = a.area >= b.area;
    const float wide = WidthAcross(aLarger ? a.vertices : b.vertices, dx, dy);
    const float narrow = WidthAcross(aLarger ? b.vertices : a.vertices, dx, dy);
    if (narrow <= 0)
        return areaRatio;
    const float across = wide / narrow;
    // With an area ratio of 4 and widths of 30 and 20 across the line, 1.5 squared gives 2.25,
    // above the floor of 2. The pair then stays under the 2.5 limit in CalcQRPatternsMatchScore,
    // which the raw ratio would exceed.
    return std::min(areaRatio, std::max(across * across, std::sqrt(areaRatio)));
}

// The pattern size two linked patterns must stand 1.7 times apart by: the
// mean of their edges, or their extent along the line joining them when that
// is less. A pair on an edge running into the depth is squeezed along the
// line as much as the gap between the two is, while the edges across it keep
// their length.
float PairSpacingUnit(const AssemblingQRPatternInfo& a, const AssemblingQRPatternInfo& b)
{
    float edges = 0;
    for (int e = 0; e < 4; ++e)
        edges += a.edgeLines[e].GetRealLength() + b.edgeLines[e].GetRealLength();
    const float meanEdge = 0.125f * edges;
    const float dx = static_cast<float>(b.centre.x - a.centre.x), dy = static_cast<float>(b.centre.y - a.centre.y);
    if (dx == 0 && dy == 0)
        return meanEdge;
    // The joining line is passed turned by 90 degrees, so the width across that direction is the
    // extent along the line itself.
    const float along = 0.5f * (WidthAcross(a.vertices, -dy, dx) + WidthAcross(b.vertices, -dy, dx));
    return std::min(meanEdge, along);
}

// A leg's length in the modules of the patterns at its ends.
float LegInModules(const AssemblingQRPatternInfo& a, const AssemblingQRPatternInfo& b, float length)
{
    const float moduleSize = 0.5f * (a.moduleSize + b.moduleSize);
    // Zero means that the size is unknown; IsQRCode then refuses to call the legs alike in
    // modules.
    return moduleSize > 0 ? length / moduleSize : 0;
}

// A sheared symbol keeps the corner pattern's sides along its edges: each leg
// runs along one of the pattern's two side directions, the legs along
// different ones.
bool LegsAlongCornerSides(const AssemblingQRPatternInfo& corner, int leg1, int leg2)
{
    const VTPoint_<int>* v = corner.vertices;
    const int side0 = VT_LineSegmentEnhanced(v[0], v[1]).CalcAngle();
    const int side1 = VT_LineSegmentEnhanced(v[1], v[2]).CalcAngle();
    const int side2 = VT_LineSegmentEnhanced(v[2], v[3]).CalcAngle();
    const int side3 = VT_LineSegmentEnhanced(v[3], v[0]).CalcAngle();
    const auto along = [](int leg, int a, int b) {
        // Opposite sides of a distorted quadrilateral can differ in angle, so the leg has to agree
        // with both of them.
        return ParallelWithin(leg, a, kShearedLegTolerance) && ParallelWithin(leg, b, kShearedLegTolerance);
    };
    return (along(leg1, side0, side2) && along(leg2, side1, side3)) ||
           (along(leg1, side1, side3) && along(leg2, side0, side2));
}

bool Present(const QRTimingPatternInfo& timing)
{
    return timing.score > 0;
}

// One triangle edge's normal and the triangle's extent along it: a box whose
// extent along the normal misses that range is separated from the triangle.
struct EdgeAxis {
    double nx, ny, tMin, tMax;
};

EdgeAxis AxisOfEdge(const double* tx, const double* ty, int e)
{
    // The normal is not scaled to unit length. Boxes are projected on the same vector, so both
    // ranges carry the same factor and can still be compared. The first vertex replaces the huge
    // start values.
    EdgeAxis axis{ty[(e + 1) % 3] - ty[e], tx[e] - tx[(e + 1) % 3], 1e300, -1e300};
    for (int v = 0; v < 3; ++v) {
        const double p = axis.nx * tx[v] + axis.ny * ty[v];
        axis.tMin = std::min(axis.tMin, p);
        axis.tMax = std::max(axis.tMax, p);
    }
    return axis;
}

}  // namespace

// Lists the level 0 blocks touched by a triangle whose apex is the probe's start and whose other
// two corners lie at the radius, halfAngle to either side of the probe's direction. It is a
// separating-axis test: a block is dropped when its column, its row or one of the three edge
// normals separates it from the triangle. The list is emptied first, so without a usable index the
// caller sees no blocks.
void KJQQRLocatorBase::CalcSearchSpatialIndexs(std::vector<VTPoint_<int>>& blocks, VT_LineSegmentEnhanced& probe,
                                               int halfAngle, int radius)
{
    blocks.clear();
    if (!m_contourImg)
        return;
    const VTRef<VTSpatialIndexOfPolygons>& index = m_contourImg->GetSpatialIndexOfPolygons();
    if (!index || index->IsInvalid() || index->GetLevelCount() == 0)
        return;
    const int shift = index->blockExp;
    const int rows = index->GetLevelRowsByLevel(0), cols = index->GetLevelColsByLevel(0);
    const double angle = probe.CalcAngle();
    const double pi = 3.141592653589793;
    const double a1 = (angle - halfAngle) * pi / 180, a2 = (angle + halfAngle) * pi / 180;
    const double tx[3] = {static_cast<double>(probe.startPoint.x), probe.startPoint.x + radius * std::cos(a1),
                          probe.startPoint.x + radius * std::cos(a2)};
    const double ty[3] = {static_cast<double>(probe.startPoint.y), probe.startPoint.y + radius * std::sin(a1),
                          probe.startPoint.y + radius * std::sin(a2)};
    const double size = static_cast<double>(1 << shift);
    const double txMin = std::min({tx[0], tx[1], tx[2]}), txMax = std::max({tx[0], tx[1], tx[2]});
    const double tyMin = std::min({ty[0], ty[1], ty[2]}), tyMax = std::max({ty[0], ty[1], ty[2]});
    // Floor is needed because the triangle may reach past the left or top border: -3 / 32 has to
    // give block -1, which the clamp turns into 0. A triangle wholly outside the grid leaves an
    // empty range and the loops do not run.
    const int c0 = std::max(0, static_cast<int>(std::floor(txMin / size)));
    const int c1 = std::min(cols - 1, static_cast<int>(std::floor(txMax / size)));
    const int r0 = std::max(0, static_cast<int>(std::floor(tyMin / size)));
    const int r1 = std::min(rows - 1, static_cast<int>(std::floor(tyMax / size)));
    const EdgeAxis axes[3] = {AxisOfEdge(tx, ty, 0), AxisOfEdge(tx, ty, 1), AxisOfEdge(tx, ty, 2)};
    int lastLow = -1, lastHigh = -1;
    for (int c = c0; c <= c1; ++c) {
        const double x0 = c * size, x1 = (c + 1) * size;
        if (txMax < x0 || txMin > x1)
            continue;
        // Products and sums round monotonically, so a box's least and greatest
        // projections are those of the corners the normal's signs pick.
        double lowX[3], highX[3];
        for (int e = 0; e < 3; ++e) {
            lowX[e] = axes[e].nx * (axes[e].nx >= 0 ? x0 : x1);
            highX[e] = axes[e].nx * (axes[e].nx >= 0 ? x1 : x0);
        }
        auto touches = [&](int r) {
            const double y0 = r * size, y1 = (r + 1) * size;
            if (tyMax < y0 || tyMin > y1)
                return false;
            for (int e = 0; e < 3; ++e) {
                const EdgeAxis& axis = axes[e];
                const double bMin = lowX[e] + axis.ny * (axis.ny >= 0 ? y0 : y1);
                const double bMax = highX[e] + axis.ny * (axis.ny >= 0 ? y1 : y0);
                // The comparisons are strict, so a block that merely touches the triangle's border
                // is still listed.
                if (axis.tMax < bMin || bMax < axis.tMin)
                    return false;
            }
            return true;
        };
        // Each test moves one way down a column, so the rows touching the
        // triangle are consecutive. They are grown both ways from a row of the
        // column before when that row touches here too, else found by a scan.
        int low = -1;
        // Neighbouring columns mostly share rows, so the ends of the previous column's run are
        // tried before a full scan. The second test is skipped when the run was one row long, as
        // both ends are then the same row.
        if (lastLow >= 0 && touches(lastLow))
            low = lastLow;
        else if (lastHigh != lastLow && touches(lastHigh))
            low = lastHigh;
        int high = low;
        if (low >= 0) {
            while (low > r0 && touches(low - 1))
                --low;
        } else {
            // The scan goes upward and stops at the first row that touches, so low is already the
            // bottom of the run and only high still has to grow.
            for (int r = r0; r <= r1 && low < 0; ++r)
                if (touches(r))
                    low = high = r;
        }
        // Cleared before the early exit, so that a column without touching rows makes the next one
        // scan from r0 instead of starting from stale rows.
        lastLow = lastHigh = -1;
        if (low < 0)
            continue;
        while (high < r1 && touches(high + 1))
            ++high;
        // The run's length is known by now, so the list grows once per column. Entries are stored
        // as (column, row), the order in which SearchQRPattern reads them.
        const std::size_t at = blocks.size();
        blocks.resize(at + static_cast<std::size_t>(high - low + 1));
        for (int r = low; r <= high; ++r)
            blocks[at + static_cast<std::size_t>(r - low)] = VTPoint_<int>(c, r);
        lastLow = low;
        lastHigh = high;
    }
}

// Appends the ids found in the given blocks, leaving out the pattern itself. The caller clears ids
// beforehand. An id listed in several blocks is appended once for each. Block coordinates index
// the grid directly, so they have to lie within level 0, as those from CalcSearchSpatialIndexs do.
void KJQQRLocatorBase::SearchQRPattern(std::vector<int>& ids, std::vector<VTPoint_<int>>& blocks, int self)
{
    if (!m_contourImg)
        return;
    const VTRef<VTSpatialIndexOfPolygons>& index = m_contourImg->GetSpatialIndexOfPolygons();
    auto*** grid = index ? index->GetGrid() : nullptr;
    if (!grid)
        return;
    for (const auto& block : blocks)
        for (const int id : grid[0][block.y][block.x].ids)
            if (id != self)
                ids.push_back(id);
}

// Tells whether a line alternates like a timing pattern. It walks the binary pixels from the first
// one of value 0 and measures each run of equal pixels; a run longer than half a module and
// shorter than two is good. Enough good runs accept the line early, while one very long run or
// three bad runs in a row reject it.
bool KJQQRLocatorBase::IsGoodLineBetweenPatterns(VT_LineSegmentEnhanced& line, float moduleSize)
{
    VTMatrix* bin = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    if (!bin || moduleSize <= 0)
        return false;
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const int n = static_cast<int>(pixels.size());
    const cv::Mat& mat = bin->GetMat();
    auto value = [&](int i) {
        const VTPoint_<int>& p = pixels[static_cast<std::size_t>(i)];
        // Pixels outside the image count as 0, so a line that leaves the image builds one long run
        // there.
        return bin->isValidPoint(p.x, p.y) ? mat.ptr<unsigned char>(p.y)[p.x] : 0;
    };
    int b = n;
    for (int i = 0; i < n; ++i)
        if (value(i) == 0) {
            b = i;
            break;
        }
    if (b >= n)
        return false;
    // Half the number of modules the line should cover. With 142 pixels and a module of 5 that is
    // 28 modules, hence 14 good runs.
    const int target = static_cast<int>((n - 2) / moduleSize + 0.5f) / 2;
    int colour = 0, run = 1, good = 0, badStreak = 0, runs = 0;
    for (int i = b + 1; i < n; ++i) {
        const int v = value(i);
        if (v == colour) {
            ++run;
            continue;
        }
        // A run is judged when the value changes, so the last one, cut off by the end of the line,
        // is not counted. More than 40 percent of the line in one colour cannot be an even
        // alternation.
        if (run > 0.4f * static_cast<float>(n - b - 1))
            return false;
        if (run > 0.5f * moduleSize && run < 2 * moduleSize) {
            ++good;
            badStreak = 0;
        } else if (++badStreak == 3) {
            return false;
        }
        if (good >= target)
            return true;
        ++runs;
        colour = v;
        run = 1;
    }
    // Reached when the line ends before the target. The share must exceed 0.6: 7 good runs out of
    // 11 pass, 6 out of 10 do not.
    return runs > 0 && static_cast<float>(good) / static_cast<float>(runs) > 0.6f;
}

// Looks for a timing pattern between two patterns whose sides dirA and dirB face each other. It
// joins the facing sides end to end, which gives two lines, and tries each at three depths towards
// the patterns' middle. One good line is enough.
bool KJQQRLocatorBase::IsTwoPatternsMatchSuccess(AssemblingQRPatternInfo& a, AssemblingQRPatternInfo& b, int dirA,
                                                 int dirB)
{
    VTMatrix* bin = m_contourImg ? m_contourImg->GetBinImg() : nullptr;
    if (!bin)
        return false;
    const float ms = (a.moduleSize + b.moduleSize) / 2;
    // Side i runs from vertex i to vertex i + 1. Facing sides of two patterns with the same
    // winding run in opposite directions, so the start of one is joined to the end of the other.
    const std::pair<VTPoint_<int>, VTPoint_<int>> ends[2] = {
        {a.vertices[dirA], b.vertices[(dirB + 1) % 4]}, {a.vertices[(dirA + 1) % 4], b.vertices[dirB]}};
    for (const auto& e : ends) {
        if (e.first == e.second)
            return false;
        VT_LineSegmentEnhanced line(e.first, e.second);
        const int side = line.CalcPointPositionStatus(a.centre, 0);
        // The shifts add up: with a module of 4 the line is tested 1, 2 and 3 pixels inside the
        // edge. A QR timing pattern lies in line with the finder pattern's outermost row of
        // modules, whose middle is half a module in.
        for (int t = 0; t < 3; ++t) {
            line.TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(side),
                                           MathUtils::round(0.25f * ms));
            if (bin->isValidPoint(line.startPoint.x, line.startPoint.y) &&
                bin->isValidPoint(line.endPoint.x, line.endPoint.y) && IsGoodLineBetweenPatterns(line, ms))
                return true;
        }
    }
    return false;
}

// Tries to link side direction of pattern self to one of the candidates, nearest first. A
// candidate with a low basic score is passed over, but the first to score above 74 settles the
// search: if it then fails the line, timing, type or spacing check, farther ones are not tried. On
// success both patterns record the link, the matched side and the score. The result is 0 when
// nothing was linked.
int KJQQRLocatorBase::CalcQRPatternsMatchScore(std::vector<int>& candidates,
                                               std::vector<AssemblingQRPatternInfo>& patterns, int self,
                                               int direction, bool strict)
{
    AssemblingQRPatternInfo& p = patterns[static_cast<std::size_t>(self)];
    if (p.patternType == 2 || candidates.empty())
        return 0;
    std::vector<std::pair<int, float>> byDistance;
    // Ids from the spatial index serve as indices into patterns, so those outside its range are
    // dropped.
    for (const int c : candidates)
        if (c >= 0 && c < static_cast<int>(patterns.size()))
            byDistance.emplace_back(c, Distance(p.centre, patterns[static_cast<std::size_t>(c)].centre));
    if (byDistance.empty())
        return 0;
    std::stable_sort(byDistance.begin(), byDistance.end(), CmpByValue2);
    const float dFirst = byDistance.front().second, dLast = byDistance.back().second;
    const int probeAngle = Mod(p.sideProbes[direction].CalcAngle(), 360);

    for (const auto& [c, dc] : byDistance) {
        AssemblingQRPatternInfo& cand = patterns[static_cast<std::size_t>(c)];
        if (cand.assembled)
            continue;
        for (int j = 0; j < 4; ++j) {
            const int s = cand.directionOrder[j];
            // The candidate already linked to this pattern when its own turn came. Only the
            // matched sides are refreshed, and the full score lets the caller count this link
            // among the two a corner needs.
            if (cand.linkedPatterns[s] == self) {
                cand.matchedDirection = s;
                p.matchedDirection = direction;
                return 100;
            }
        }
        int facing = 180, side = -1;
        for (int s = 0; s < 4; ++s) {
            if (cand.directionWeights[s] <= 0)
                continue;
            // The difference is 0 when the two probes point straight at each other. A probe at 10
            // degrees and a candidate side at 185 differ by 175, which gives 5.
            const int diff = std::abs(std::abs(probeAngle - Mod(cand.sideProbes[s].CalcAngle(), 360)) - 180);
            if (diff < facing) {
                facing = diff;
                side = s;
            }
        }
        if (side < 0)
            continue;
        // Full marks at 0 degrees, 90 at 5 degrees and none at 50; beyond that the candidate is
        // skipped.
        const int angleScore = (50 - facing) * 2;
        if (angleScore < 0)
            continue;
        const float larger = std::max(p.area, cand.area), smaller = std::min(p.area, cand.area);
        float areaRatio = smaller > 0 ? larger / smaller : 1e9f;
        if (areaRatio > 2.5f && smaller > 0)
            areaRatio = ForeshortenedAreaRatio(p, cand, areaRatio);
        // A ratio of 1.25 scores 80. Above 2.5 the score is 0, and as the other parts add up to 65
        // at most, such a pair cannot pass the threshold of 74.
        const int areaScore = areaRatio > 2.5f ? 0 : static_cast<int>(100 / areaRatio);
        // The nearest candidate gets 100 and the marks fall steeply, below zero for the farthest
        // ones. With distances from 100 to 199, one at 140 loses 40 * 210 / 100 = 84 and keeps 16.
        // The added 1 prevents a division by zero when all distances are equal.
        const int distScore = static_cast<int>(100 - (dc - dFirst) * 210 / (dLast + 1 - dFirst));
        // The four weights add up to 1. Distance 100, side weights of 60, angle 90 and area 80
        // give 35 + 6 + 18 + 28, about 87.
        int score = static_cast<int>(0.35f * distScore +
                                     0.1f * ((p.directionWeights[direction] + cand.directionWeights[side]) / 2) +
                                     0.2f * angleScore + 0.35f * areaScore);
        if (score <= 74)
            continue;

        const VT_LineSegmentEnhanced centreLine(p.centre, cand.centre);
        const int lineAngle = centreLine.CalcAngle();
        // Facing sides are not enough, as two patterns may be offset sideways. The line between
        // the centres must also follow the probe within 9 degrees.
        if (!DirectionsWithin(lineAngle, probeAngle, 9))
            return 0;
        // With many patterns around, a link needs evidence from timing patterns. One already
        // measured along this line adds 5. Without it, pairs more than 12 mean modules apart must
        // show alternating pixels between them, or the score drops to 0.
        if (strict) {
            bool aligned = false;
            for (int t = 0; t < 2; ++t) {
                // Timing entry 0 belongs to the side before timingCorner and entry 1 to the side
                // starting at it, as CaclAssemblingQRPatternInfo stores them.
                if (Present(p.timingPatterns[t]) &&
                    DirectionsWithin(lineAngle, p.sideProbes[Mod(p.timingCorner - 1 + t, 4)].CalcAngle(), 9))
                    aligned = true;
                // The candidate looks back along the line, hence the turn by 180 degrees.
                if (Present(cand.timingPatterns[t]) &&
                    DirectionsWithin(lineAngle + 180, cand.sideProbes[Mod(cand.timingCorner - 1 + t, 4)].CalcAngle(),
                                     9))
                    aligned = true;
            }
            if (aligned)
                score += 5;
            else if (dc > 6 * (p.moduleSize + cand.moduleSize) && !IsTwoPatternsMatchSuccess(p, cand, direction, side))
                score = 0;
        }
        // A Micro QR symbol has a single finder pattern, so it has no partner.
        if (cand.patternType == 2)
            return 0;
        // In the smallest QR symbol, 21 modules wide, the centres are 14 modules apart, twice the
        // pattern's width of 7. The factor 1.7 leaves some room for measuring errors.
        if (dc < 1.7f * PairSpacingUnit(p, cand))
            return 0;
        if (score > 74) {
            // Both ends are written together: TryAssemble3Pattern reads the corner's links, and
            // IsQRCode reads the matched sides of the other two patterns.
            cand.linkedPatterns[side] = self;
            p.linkedPatterns[direction] = c;
            cand.matchedDirection = side;
            p.matchedDirection = direction;
            const auto byte = static_cast<std::uint8_t>(std::min(score, 255));
            cand.matchScore = byte;
            p.matchScore = byte;
        }
        return score;
    }
    return 0;
}

// Judges whether two linked patterns form the legs of a QR symbol at this corner. Returns -2 when
// they do not, 0 when the legs are about equal, 1 when the first leg is the shorter and -1 when
// the second is. AssembleQRPatterns uses the sign to pick the end to examine again.
int KJQQRLocatorBase::IsQRCode(std::vector<AssemblingQRPatternInfo>& patterns, int corner, int first, int second)
{
    if (first == second)
        return -2;
    const AssemblingQRPatternInfo& c = patterns[static_cast<std::size_t>(corner)];
    const AssemblingQRPatternInfo& f = patterns[static_cast<std::size_t>(first)];
    const AssemblingQRPatternInfo& s = patterns[static_cast<std::size_t>(second)];
    const VT_LineSegmentEnhanced l1(f.centre, c.centre), l2(s.centre, c.centre);
    const int cls = ClassIndex(c.lengthClass);
    // Angles are reduced to 180 degrees as the sense of a leg does not matter. Legs at 10 and 95
    // are 85 apart, 5 short of a right angle. Legs outside the tolerance are still accepted if
    // they follow the sides of a sheared corner pattern.
    if (std::abs(std::abs(Mod(l1.CalcAngle(), 180) - Mod(l2.CalcAngle(), 180)) - 90) > c_perpectiveAngleDif[cls] &&
        !LegsAlongCornerSides(c, l1.CalcAngle(), l2.CalcAngle()))
        return -2;
    // The legs run from the outer patterns to the corner, so the side each was matched on has to
    // look roughly the same way. A negative side means no match and must be caught before it is
    // used as an index.
    if (f.matchedDirection < 0 || s.matchedDirection < 0 ||
        !DirectionsWithin(l1.CalcAngle(), f.sideProbes[f.matchedDirection].CalcAngle(), 45) ||
        !DirectionsWithin(l2.CalcAngle(), s.sideProbes[s.matchedDirection].CalcAngle(), 45))
        return -2;
    const float len1 = l1.GetRealLength(), len2 = l2.GetRealLength();
    const float longer = std::max(len1, len2), shorter = std::min(len1, len2);
    const float ratio = c_LengthSameTiltProtectRatio[cls];
    // In perspective the legs differ in pixels as the patterns at their ends
    // differ in size; counted in those patterns' modules they stay alike.
    const float modules1 = LegInModules(f, c, len1), modules2 = LegInModules(s, c, len2);
    const bool alikeInModules = std::min(modules1, modules2) > 0 &&
                                std::max(modules1, modules2) <= ratio * std::min(modules1, modules2);
    if (longer > ratio * shorter && !alikeInModules)
        return -2;
    // For class 0, legs of 100 and 115 return 0, while 100 and 130 lie between 1.2 and 1.5 and
    // return 1 or -1.
    if (longer <= (ratio - 0.3f) * shorter)
        return 0;
    return len1 <= len2 ? 1 : -1;
}

// Forms a triple if the pattern has links on two adjacent sides whose legs satisfy IsQRCode. All
// three members are marked assembled, which keeps them out of later matches and searches.
bool KJQQRLocatorBase::TryAssemble3Pattern(std::vector<AssemblingQRPatternInfo>& patterns,
                                           QRCodeThreePatternsIndex& out, int corner)
{
    AssemblingQRPatternInfo& p = patterns[static_cast<std::size_t>(corner)];
    for (int k = 0; k < 4; ++k) {
        const int a = p.linkedPatterns[k], b = p.linkedPatterns[(k + 1) % 4];
        if (a < 0 || b < 0)
            continue;
        const int type = IsQRCode(patterns, corner, b, a);
        if (type == -2)
            continue;
        p.matchedDirection = k;
        // Side k ends where side k + 1 begins, so this number is also the index of the vertex
        // between the two linked sides. CalcAssembledQRCodeInfoBy3Pattern uses it as the corner's
        // inner vertex.
        p.secondDirection = (k + 1) % 4;
        p.assembled = true;
        patterns[static_cast<std::size_t>(a)].assembled = true;
        patterns[static_cast<std::size_t>(b)].assembled = true;
        out.firstIndex = b;
        out.cornerIndex = corner;
        out.secondIndex = a;
        out.legType = type;
        return true;
    }
    return false;
}

// Rejects a triple whose quadrilateral contains the centre of another pattern of similar area,
// between 0.8 and 1.2 times the members' mean, since that suggests patterns of different symbols
// were joined. Without a zone from the caller a temporary one is built and dropped on return.
bool KJQQRLocatorBase::JudgeAssembledCodeIsGoodEnough(std::vector<AssemblingQRPatternInfo>& patterns,
                                                      QRCodeThreePatternsIndex& triple, KJQ_CodeArea* zone)
{
    VTRef<KJQ_CodeArea> temporary;
    if (!zone) {
        temporary = MakeRef<KJQ_CodeArea>(m_contourImg ? m_contourImg->GetBinImgWidth() : 0,
                                          m_contourImg ? m_contourImg->GetBinImgHeight() : 0);
        if (!CalcAssembledQRCodeInfoBy3Pattern(*temporary, triple, patterns))
            return true;  // no quadrilateral to hold anything
        zone = temporary.get();
    }
    const int members[3] = {triple.firstIndex, triple.cornerIndex, triple.secondIndex};
    float mean = 0;
    for (const int m : members)
        mean += patterns[static_cast<std::size_t>(m)].area;
    mean /= 3;
    for (int i = 0; i < static_cast<int>(patterns.size()); ++i) {
        if (std::find(members, members + 3, i) != members + 3)
            continue;
        const AssemblingQRPatternInfo& other = patterns[static_cast<std::size_t>(i)];
        if (zone->CalcPointPositionRelation(other.centre, 1) == VT_Quad::kPositionInside && other.area > 0.8f * mean &&
            other.area < 1.2f * mean)
            return false;
    }
    return true;
}

// Builds the symbol's quadrilateral from three patterns. The outer vertices of the patterns give
// three corners; the fourth is where the far edges of the two leg patterns meet. Slots 0, 1 and 3
// hold the corner, second and first pattern; no finder record is written to slot 2. Returns false
// when a matched side is missing or the edges do not meet.
bool KJQQRLocatorBase::CalcAssembledQRCodeInfoBy3Pattern(KJQ_CodeArea& zone, QRCodeThreePatternsIndex& triple,
                                                         std::vector<AssemblingQRPatternInfo>& patterns)
{
    const AssemblingQRPatternInfo& f = patterns[static_cast<std::size_t>(triple.firstIndex)];
    const AssemblingQRPatternInfo& c = patterns[static_cast<std::size_t>(triple.cornerIndex)];
    const AssemblingQRPatternInfo& s = patterns[static_cast<std::size_t>(triple.secondIndex)];
    std::copy(c.vertices, c.vertices + 4, zone.qrFinderPatterns[0].vertices);
    std::copy(s.vertices, s.vertices + 4, zone.qrFinderPatterns[1].vertices);
    std::copy(f.vertices, f.vertices + 4, zone.qrFinderPatterns[3].vertices);
    if (f.matchedDirection < 0 || s.matchedDirection < 0 || c.secondDirection < 0)
        return false;
    const int fd = f.matchedDirection, sd = s.matchedDirection;
    // The side facing the corner pattern runs from vertex fd to fd + 1, so the opposite one, on
    // the symbol's border, joins fd + 2 and fd + 3.
    const VT_LineSegmentEnhanced farF(f.vertices[(fd + 3) % 4], f.vertices[(fd + 2) % 4]);
    const VT_LineSegmentEnhanced farS(s.vertices[(sd + 3) % 4], s.vertices[(sd + 2) % 4]);
    VTPoint_<int> x;
    if (!farF.CalcIntersectionOfTwoLines<int>(farS, x, zone.imageWidth, zone.imageHeight, 0.1f))
        return false;
    // Of the two ends of the matched side, the one nearer the fourth corner points into the
    // symbol. The outer vertex lies diagonally opposite: for inner vertex 2 it is vertex 0.
    auto nearer = [&](const AssemblingQRPatternInfo& p, int d) {
        const int next = (d + 1) % 4;
        return Distance(p.vertices[next], x) < Distance(p.vertices[d], x) ? next : d;
    };
    const int cf = nearer(f, fd), cs = nearer(s, sd), cc = c.secondDirection;
    const VTPoint_<int> quad[4] = {c.vertices[(cc + 2) % 4], s.vertices[(cs + 2) % 4], x, f.vertices[(cf + 2) % 4]};
    zone.SetVertices(quad);
    // Has to come before the records are filled, because FillFinderRecord writes only timing
    // patterns that were found and clearing later would erase them.
    ClearTimingRecords(zone);
    FillFinderRecord(zone, 0, c, cc);
    FillFinderRecord(zone, 1, s, cs);
    FillFinderRecord(zone, 3, f, cf);
    zone.formatContainer.locatedType |= LBF_QR_CODE;
    zone.formatContainer.SetFormatScore(LBF_QR_CODE, 100);
    zone.moduleSize = (c.moduleSize + s.moduleSize + f.moduleSize) / 3;
    return true;
}

// Searches from each free pattern for partners on its promising sides, collects triples, turns
// them into zones and hands leftovers to the pair and single-pattern steps. A second pass runs
// only if the first released patterns that may now join others.
void KJQQRLocatorBase::AssembleQRPatterns(std::vector<AssemblingQRPatternInfo>& patterns,
                                          std::vector<VTRef<KJQ_CodeArea>>& zones, bool judgeWhenMany)
{
    const int n = static_cast<int>(patterns.size());
    if (n == 0 || !m_contourImg)
        return;
    FunctionLogScope scope(1, "AssembleQRPatterns");
    VTLog::m_instance.WriteTextLog(9, "patternSize %d", n);
    const int maxDim = std::max(m_contourImg->GetBinImgWidth(), m_contourImg->GetBinImgHeight());
    std::vector<QRCodeThreePatternsIndex> triples;
    std::vector<VTPoint_<int>> blocks;
    std::vector<int> ids;
    bool again = true;
    for (int pass = 0; pass < 2 && again; ++pass) {
        again = false;
        for (int i = 0; i < n; ++i) {
            if (patterns[static_cast<std::size_t>(i)].assembled || patterns[static_cast<std::size_t>(i)].patternType == 2)
                continue;
            // The reach is 140 modules, 20 pattern widths: 420 pixels for a module of 3. It is
            // capped just below the larger image dimension.
            const int step = std::max(1, static_cast<int>(patterns[static_cast<std::size_t>(i)].moduleSize * 20 * 7));
            int radius = step >= maxDim ? maxDim - 1 : step;
            int best = 0, good = 0;
            bool stored = false;
            QRCodeThreePatternsIndex triple;
            for (;;) {
                bool hit = false;
                for (int j = 0; j < 4 && !stored; ++j) {
                    AssemblingQRPatternInfo& p = patterns[static_cast<std::size_t>(i)];
                    const int side = p.directionOrder[j];
                    if (p.directionWeights[side] < 1)
                        continue;
                    CalcSearchSpatialIndexs(blocks, p.sideProbes[side], 10, radius);
                    ids.clear();
                    SearchQRPattern(ids, blocks, i);
                    if (ids.empty())
                        continue;
                    hit = true;
                    // The strict check applies only with more than three patterns, where a wrong
                    // partner is possible although the right one is present.
                    const int score = CalcQRPatternsMatchScore(ids, patterns, i, side, n > 3);
                    if (score > 74) {
                        ++good;
                        best = std::max(best, score);
                    }
                    if (good > 1 && TryAssemble3Pattern(patterns, triple, i))
                        stored = true;
                }
                // The reach grows only while no side has found a candidate. Once one has, even
                // with a poor score, a longer reach is not tried.
                if (stored || hit || radius >= maxDim - 1)
                    break;
                radius = std::min(radius + step, maxDim - 1);
            }
            patterns[static_cast<std::size_t>(i)].matchScore = static_cast<std::uint8_t>(std::min(best, 255));
            if (!stored)
                continue;

            // Unequal legs may mean that the far pattern belongs to another symbol. The pattern on
            // the shorter leg is therefore tried as the corner of a better triple, within a reach
            // just long enough for equal legs. Members of existing triples are skipped by the
            // matching, so a new partner must be a free pattern.
            if (n > 3 && triple.legType != 0) {
                const int nearIdx = triple.legType == 1 ? triple.firstIndex : triple.secondIndex;
                const int farIdx = triple.legType == 1 ? triple.secondIndex : triple.firstIndex;
                AssemblingQRPatternInfo& corner = patterns[static_cast<std::size_t>(triple.cornerIndex)];
                const AssemblingQRPatternInfo nearCopy = patterns[static_cast<std::size_t>(nearIdx)];
                const AssemblingQRPatternInfo cornerCopy = corner;
                const float r = (c_LengthSameTiltProtectRatio[ClassIndex(corner.lengthClass)] - 0.3f) *
                                Distance(nearCopy.centre, corner.centre);
                // The old corner becomes a leg pattern in this trial, so its matched side has to
                // be the one facing the near pattern. For type 1 that is the second side.
                if (triple.legType == 1)
                    corner.matchedDirection = corner.secondDirection;
                corner.secondDirection = -1;
                for (int j = 0; j < 4; ++j) {
                    CalcSearchSpatialIndexs(blocks, patterns[static_cast<std::size_t>(nearIdx)].sideProbes[j], 10,
                                            static_cast<int>(r));
                    ids.clear();
                    SearchQRPattern(ids, blocks, nearIdx);
                    QRCodeThreePatternsIndex second;
                    if (!ids.empty() && CalcQRPatternsMatchScore(ids, patterns, nearIdx, j, false) > 74 &&
                        TryAssemble3Pattern(patterns, second, nearIdx) && second.legType == 0) {
                        triple = second;
                        triple.legType = 0;
                        // The far pattern is released for the next pass, as its place has been
                        // taken by the new partner.
                        patterns[static_cast<std::size_t>(farIdx)].InitAssemblingQRPatternInfo();
                        again = true;
                        break;
                    }
                }
                // A far pattern that is still assembled shows that no replacement was made, so the
                // sides altered for the trial are put back.
                if (patterns[static_cast<std::size_t>(farIdx)].assembled) {
                    patterns[static_cast<std::size_t>(nearIdx)] = nearCopy;
                    patterns[static_cast<std::size_t>(triple.cornerIndex)] = cornerCopy;
                }
            }
            // The members are reset and a further pass is requested, so that they can be matched
            // differently.
            if (judgeWhenMany && n > 3 && !JudgeAssembledCodeIsGoodEnough(patterns, triple, nullptr)) {
                patterns[static_cast<std::size_t>(triple.firstIndex)].InitAssemblingQRPatternInfo();
                patterns[static_cast<std::size_t>(triple.cornerIndex)].InitAssemblingQRPatternInfo();
                patterns[static_cast<std::size_t>(triple.secondIndex)].InitAssemblingQRPatternInfo();
                again = true;
                continue;
            }
            triples.push_back(triple);
        }
    }

    VTLog::m_instance.WriteTextLog(9, "threePatternsNum %d", static_cast<int>(triples.size()));
    int made = 0;
    for (auto& triple : triples) {
        VTRef<KJQ_CodeArea> zone =
            MakeRef<KJQ_CodeArea>(m_contourImg->GetBinImgWidth(), m_contourImg->GetBinImgHeight());
        if (CalcAssembledQRCodeInfoBy3Pattern(*zone, triple, patterns)) {
            zones.push_back(zone);
            ++made;
            continue;
        }
        // Far edges that never meet leave no zone: the patterns go on to the
        // pair and single-pattern zones.
        patterns[static_cast<std::size_t>(triple.firstIndex)].InitAssemblingQRPatternInfo();
        patterns[static_cast<std::size_t>(triple.cornerIndex)].InitAssemblingQRPatternInfo();
        patterns[static_cast<std::size_t>(triple.secondIndex)].InitAssemblingQRPatternInfo();
    }
    VTLog::m_instance.WriteTextLog(9, "patternSize %d, AssembledQRPatternIndexs size %d", n, made);
    // Of 8 patterns with one triple, 5 remain. If two pairs are found, 5 differs from 4 and the
    // single-pattern step runs too; of 5 patterns, one triple and one pair use up all.
    if (n != 3 * made) {
        const int pairs = SupplementPatternForType1(patterns, zones);
        if (n - 3 * made != 2 * pairs)
            SupplementPatternForType3(patterns, zones);
    }
}

}  // namespace kjq
}  // namespace veltrosan
