// Lattice directions, module pitch and the zones of one mark region.

#include <algorithm>
#include <climits>
#include <cmath>

#include "falvex/VTContour.h"
#include "falvex/VTRotatedRect.h"
#include "ostrune/MathUtils.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr double kPi = 3.141592653;

// Limits for one code type. The peak shares are relative: firstPeak to the strongest peak,
// secondPeak to the first peak of the pair. tolerance is in degrees around a right angle, and the
// distances are multiples of the pitch, so with a pitch of 10 DotCode counts pairs 11 to 16 pixels
// apart.
struct DirectionTable {
    double firstPeak;
    double secondPeak;
    int tolerance;
    double lowDistance;
    double highDistance;
};

DirectionTable TableFor(TargetCodeType type)
{
    switch (type) {
    case TCT_DPM_MATRIX: return {0.9, 0.4, 14, 0.0, 4.0};
    case TCT_DOTCODE: return {0.4, 0.25, 15, 1.1, 1.6};
    case TCT_HEXAGON_MATRIX: return {0.4, 0.3, 6, 0.0, 2.0};
    }
    return {0.4, 0.3, 6, 0.0, 4.0};
}

int SegmentAngle180(const VTPoint_<int>& p, const VTPoint_<int>& q)
{
    return VT_LineSegmentEnhanced(p, q).CalcAngle() % 180;
}

// Directions have no sign, so 0 and 179 are one degree apart. Angles 178 and 2 differ by 176,
// which is above 174 and counts as near; the match is thus at most 5 degrees either way.
bool NearDirection(int a, int direction)
{
    const int d = std::abs(a - direction);
    return d < 6 || d > 174;
}

// A point moved by distance along angle (degrees), rounded to a pixel.
VTPoint_<int> Along(const VTPoint_<float>& p, double angle, double distance)
{
    const double a = angle * kPi / 180.0;
    return VTPoint_<int>(MathUtils::round(static_cast<float>(p.x + distance * std::cos(a))),
                         MathUtils::round(static_cast<float>(p.y + distance * std::sin(a))));
}

}  // namespace

// Puts the strongest peak first; CalcDirections relies on this order to stop early.
bool pairComp2(const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.second > b.second; }

// Collects the ids in the 32-pixel blocks that meet the window from p.x to p.x + r and from p.y -
// r to p.y + r. Blocks left of p's own are left out because the callers accept only partners to
// the right of p or straight below it. Whole blocks are taken, so results can lie beyond r and
// callers must test the distance themselves. With p at (100, 50) and r = 40, columns 3 to 4 and
// rows 0 to 2 are read if the image is large enough.
void KJQStatisticLocatorBasedOnMarkMatrix::NeighbourCandidates(const VTPoint_<int>& p, int r,
                                                               std::vector<int>& out) const
{
    out.clear();
    MarkMatrixInfoForSpatialIndex*** grid = spatialIndex->GetGrid();
    if (!grid || r < 0)
        return;
    const int width = inputImage->cols(), height = inputImage->rows();
    const int rows0 = spatialIndex->GetLevelRowsByLevel(0), cols0 = spatialIndex->GetLevelColsByLevel(0);
    // Widened to 64 bits because p.x + r could overflow an int before the clamp to the image.
    const long long right = std::min<long long>(width - 1, static_cast<long long>(p.x) + r);
    const long long bottom = std::min<long long>(height - 1, static_cast<long long>(p.y) + r);
    const int c0 = std::max(0, p.x) >> 5, c1 = std::min(cols0 - 1, static_cast<int>(right) >> 5);
    const int r0 = std::max(0, p.y - r) >> 5, r1 = std::min(rows0 - 1, static_cast<int>(bottom) >> 5);
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const std::vector<int>& ids = grid[0][row][col].selectedIds;
            out.insert(out.end(), ids.begin(), ids.end());
        }
}

// Takes inclusive bounds in finest-level blocks, in the order top row, bottom row, left column,
// right column. DoCodeAreaLocalization keeps asking the index for dense regions, so a finished
// region has to be emptied or it could be offered again.
void KJQStatisticLocatorBasedOnMarkMatrix::ClearRegion(const int* region)
{
    for (int r = region[0]; r <= region[1]; ++r)
        for (int c = region[2]; c <= region[3]; ++c)
            spatialIndex->ClearGoodContourOfIndex(r, c);
}

// Turns the marks of one region into zones. Each direction pair from CalcDirections gets its own
// run: measure the pitch along both directions, then repeatedly bound a zone and go on with the
// marks left outside it. New zones are appended, and the region is cleared on both ways out.
void KJQStatisticLocatorBasedOnMarkMatrix::CalcPossibleBoundWithPointSet(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                         std::vector<int>& marks, const int* region,
                                                                         int classIndex, int pitch)
{
    std::vector<int> candidates;
    // Marks without neighbours give no pitch; its multiples would overflow.
    if (pitch > 0 && pitch < INT_MAX / 8)
        CalcDirections(marks, classIndex, candidates, pitch);
    if (candidates.empty()) {
        ClearRegion(region);
        return;
    }
    const int width = inputImage->cols(), height = inputImage->rows();
    const ContourType& type = contourTypes[static_cast<size_t>(classIndex)];
    KJQ_CodeArea zoneTemplate(width, height);
    // A reference into the template, so whatever the measuring and bounding steps write to info is
    // carried along when the template is copied into a zone.
    MarkMatrixBarcodeInfo& info = zoneTemplate.markMatrixInfo;
    info.roundId = roundCount;
    info.markSizeA = type.typicalWidth;
    info.markSizeB = type.typicalHeight;
    info.markWidthMin = type.minWidth;
    info.markWidthMax = type.maxWidth;
    info.markHeightMin = type.minHeight;
    info.markHeightMax = type.maxHeight;
    info.modulePitchA = info.modulePitchB = pitch;
    // Kept at 1 or more because it divides the side length below.
    const int m = std::max(1, std::max(type.typicalWidth, type.typicalHeight));
    // Candidates come as flat triples of smaller angle, larger angle and score.
    for (size_t c = 0; c + 2 < candidates.size(); c += 3) {
        // Each direction pair starts from the full set, since ExtendPointSet adds to the working
        // list and every round below shrinks it.
        std::vector<int> work = marks;
        info.pitchAngle = candidates[c];
        info.pitchAngleB = candidates[c + 1];
        info.latticeScore = candidates[c + 2];
        GetDirectedModuleSize(classIndex, work, info);
        // Only a DPM lattice with a middling score is topped up with marks recovered from merged
        // contours; a score of 80 or more is used as it is.
        if (targetType == TCT_DPM_MATRIX && info.latticeScore <= 79)
            ExtendPointSet(region, work, info, classIndex);
        std::vector<VTRef<KJQ_CodeArea>> kept;
        int left = static_cast<int>(marks.size());
        // A round needs at least 20 marks. It also has to take 10 or more of them inside its
        // bounds to go on, so the list shrinks each time and the loop ends.
        while (left > 19) {
            const bool bounded = targetType == TCT_HEXAGON_MATRIX
                                     ? LocateBoundWith60DegreeMatrix(work, 32, region, info, classIndex)
                                     : LocateBoundWith90DegreeMatrix(work, 32, region, info, classIndex);
            // Without bounds the corners are a previous candidate's.
            if (!bounded)
                break;
            std::vector<int> outside;
            CalcInsideCodeAreaMidPoint(info, work, outside, classIndex);
            if (info.markCentres.size() < 10)
                break;
            const VTPoint_<int>* v = info.areaVertices;
            // Mean of the two sides that meet at corner 0, in mark sizes: sides of 200 and 180
            // with m = 10 give 19.
            info.sideInMarks =
                static_cast<int>((CalcTwoPtsDistanceTo(v[0], v[1]) + CalcTwoPtsDistanceTo(v[0], v[3])) * 0.5 / m);
            zoneTemplate.SetVertices(info.areaVertices);
            // Every zone needs an object of its own, as the template is overwritten in the next
            // round.
            VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(width, height);
            *zone = zoneTemplate;
            const bool dropped =
                targetType == TCT_DOTCODE && (zone->GetArea() <= 25 || zone->markMatrixInfo.markCentres.size() > 2999);
            if (!dropped)
                kept.push_back(zone);
            // Also done for a dropped zone: its marks are used up, otherwise the next round would
            // work on the same set again.
            work.swap(outside);
            left = static_cast<int>(work.size());
        }
        for (VTRef<KJQ_CodeArea>& zone : kept) {
            MarkMatrixBarcodeInfo& z = zone->markMatrixInfo;
            // Set only after the loop, because left is then what remained for the whole direction
            // pair. 30 marks left against 120 in the zone give 25; the value can pass 100 for a
            // small zone.
            z.outsidePercent = left * 100 / std::max<int>(1, static_cast<int>(z.markCentres.size()));
            zones.push_back(zone);
        }
    }
    ClearRegion(region);
}

// Finds pairs of lattice directions by voting: every pair of marks within the distance band votes
// for its angle in a 180-bin histogram, which is smoothed and searched for peaks about 90 degrees
// apart. Appends triples to candidates and leaves it untouched when nothing fits. DotCode may get
// a second attempt with a wider band.
void KJQStatisticLocatorBasedOnMarkMatrix::CalcDirections(std::vector<int>& marks, int classIndex,
                                                          std::vector<int>& candidates, int pitch)
{
    const DirectionTable table = TableFor(targetType);
    const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    const bool dotCode = targetType == TCT_DOTCODE;
    double high = table.highDistance * pitch;
    // Only DotCode's first attempt fills the near histogram, which the checkerboard test further
    // down reads.
    bool useNear = dotCode;
    std::vector<int> neighbours;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int main[180] = {0}, near[180] = {0};
        int total = 0;
        const double low = table.lowDistance * pitch;
        const int reach = static_cast<int>(high);
        for (size_t i = 0; i + 1 < marks.size(); ++i) {
            const VTPoint_<int>& p = centres[static_cast<size_t>(marks[i])];
            NeighbourCandidates(p, reach, neighbours);
            for (int id : neighbours) {
                const VTPoint_<int>& q = centres[static_cast<size_t>(id)];
                // Accepts q only to the right of p or straight below it, so a pair votes once and
                // not from both ends. Marks at the same position are left out too, as they have no
                // direction.
                if (id == marks[i] || q.x < p.x || (q.x == p.x && q.y <= p.y))
                    continue;
                const int d = static_cast<int>(CalcTwoPtsDistanceTo(p, q));
                const int a = SegmentAngle180(p, q);
                // The near band starts at 0.8 pitch and encloses DotCode's main band. With a pitch
                // of 10, a distance of 9 votes in near only, while 14 votes in both.
                if (useNear) {
                    if (d < 0.8 * pitch || d > high)
                        continue;
                    ++near[a];
                }
                if (d >= low && d <= high) {
                    ++main[a];
                    ++total;
                }
            }
        }
        int smooth[180];
        EnhanceArray(main, smooth, 180, 2);
        std::vector<std::pair<int, int>> peaks;
        Findpeaks(peaks, smooth, 180, 4);
        std::sort(peaks.begin(), peaks.end(), pairComp2);
        // A histogram without votes has no peaks, since Findpeaks wants a strict rise.
        if (peaks.empty())
            return;
        const int top = peaks.front().second;
        if (top >= 10) {
            // Share of marks that have enough partners, capped at 100. Other codes need four pairs
            // per mark for the full value, DotCode two for every three marks: 120 pairs on 50
            // marks give 60 for a DPM code.
            const int coverage =
                std::min(100, total * (dotCode ? 150 : 25) / std::max<int>(1, static_cast<int>(marks.size())));
            for (size_t i = 0; i + 1 < peaks.size(); ++i) {
                if (peaks[i].second < static_cast<int>(table.firstPeak * top))
                    continue;
                for (size_t j = i + 1; j < peaks.size(); ++j) {
                    // Peaks are sorted by strength, so all later ones are too weak as well.
                    if (peaks[j].second < table.secondPeak * peaks[i].second)
                        break;
                    // No wrap-around is needed: a difference d and its complement 180 - d lie
                    // equally far from 90. A tolerance of 14 accepts 76 to 104.
                    const int between = std::abs(peaks[i].first - peaks[j].first);
                    if (between < 90 - table.tolerance || between > 90 + table.tolerance)
                        continue;
                    const int vi = peaks[i].second, vj = peaks[j].second;
                    // Compares the two peaks with all other votes. Peaks of 40 and 30 among 600
                    // votes give 70 * 650 / 530 = 85; with a coverage of 60 the score is 51.
                    const int strength = std::min(100, (vi + vj) * 650 / std::max(1, total - vi - vj));
                    const int score = strength * coverage / 100;
                    candidates.push_back(std::min(peaks[i].first, peaks[j].first));
                    candidates.push_back(std::max(peaks[i].first, peaks[j].first));
                    candidates.push_back(score);
                    // The weak pair is still handed over, but it ends the search, so at most one
                    // candidate scores below 60 and it is the last.
                    if (score < 60)
                        return;
                }
            }
        }
        if (!dotCode || attempt > 0 || !candidates.empty())
            return;
        // DotCode's checkerboard: its nearest neighbours run diagonally, so a
        // third peak across the mean of two others asks for a wider reach.
        EnhanceArray(near, smooth, 180, 2);
        std::vector<std::pair<int, int>> nearPeaks;
        Findpeaks(nearPeaks, smooth, 180, 4);
        std::sort(nearPeaks.begin(), nearPeaks.end(), pairComp2);
        if (nearPeaks.size() < 3 || nearPeaks.front().second < 10)
            return;
        const int p0 = nearPeaks.front().second;
        // Mean of two undirected angles. When they are more than 90 apart the short way runs
        // through 0: 10 and 170 average to 90, which is turned to 0.
        auto mean = [](int a, int b) {
            int m = (a + b) / 2;
            return std::abs(a - b) > 90 ? (m + 90) % 180 : m;
        };
        auto across = [](int a, int b) {
            const int d = std::abs(a - b);
            return d >= 75 && d <= 105;
        };
        bool found = false;
        const size_t n = nearPeaks.size();
        // Tries triples of sufficiently strong peaks, each of the three in turn against the mean
        // of the other two. Peaks at 45, 135 and 0 match, because the mean of 45 and 135 is 90 and
        // lies across 0.
        for (size_t i = 0; i < n && !found; ++i) {
            if (nearPeaks[i].second < static_cast<int>(0.4 * p0))
                continue;
            for (size_t c = i + 1; c < n && !found; ++c) {
                if (nearPeaks[c].second < 0.25 * nearPeaks[i].second)
                    continue;
                for (size_t k = c + 1; k < n && !found; ++k) {
                    if (nearPeaks[k].second < 0.25 * nearPeaks[c].second)
                        continue;
                    const int a = nearPeaks[i].first, b = nearPeaks[c].first, e = nearPeaks[k].first;
                    found = across(a, mean(b, e)) || across(b, mean(a, e)) || across(e, mean(a, b));
                }
            }
        }
        if (!found)
            return;
        // The second attempt counts pairs up to twice the pitch and no longer needs near votes. It
        // cannot lead to a third, as the attempt check above returns first.
        high = 2.0 * pitch;
        useNear = false;
    }
}

// Smooths a circular histogram: half the window sum plus half the centre value, so the centre
// weighs double. 2, 4, 6, 4, 2 with reach 2 gives 18 / 2 + 6 / 2 = 12 in the middle. target must
// not be source, because later bins still read the raw neighbours.
void KJQStatisticLocatorBasedOnMarkMatrix::EnhanceArray(const int* source, int* target, int count, int reach)
{
    for (int i = 0; i < count; ++i) {
        int sum = source[i];
        // The remainder of a negative number is negative in C++, hence the extra + count; bin 0
        // then reads bins 179 and 178 of a 180-bin array.
        for (int j = 1; j <= reach; ++j)
            sum += source[((i - j) % count + count) % count] + source[(i + j) % count];
        target[i] = sum / 2 + source[i] / 2;
    }
}

// Reports positions that dominate their neighbours on both sides, wrapping at the ends. The test
// is strict on the left and loose on the right, so a flat top such as 3, 7, 7, 2 yields one peak,
// at the first 7, and a constant array yields none.
void KJQStatisticLocatorBasedOnMarkMatrix::Findpeaks(std::vector<std::pair<int, int>>& peaks, const int* values,
                                                     int count, int reach)
{
    for (int i = 0; i < count; ++i) {
        bool peak = true;
        for (int j = 1; j <= reach && peak; ++j)
            peak = values[((i - j) % count + count) % count] < values[i] && values[(i + j) % count] <= values[i];
        if (peak)
            peaks.emplace_back(i, values[i]);
    }
}

// Estimates the pitch before any direction is known: the distance from each mark to its closest
// accepted partner, then the lower quartile of these. The low quartile keeps marks beside gaps in
// the pattern from inflating the result. The last parameter is unused.
int KJQStatisticLocatorBasedOnMarkMatrix::GetUnDirectedModuleSize(const int* region, int classIndex, int)
{
    std::vector<int> marks;
    GetPointsInMatrix(region, marks);
    const ContourType& type = contourTypes[static_cast<size_t>(classIndex)];
    const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    const int reach = 2 * (type.typicalWidth + type.typicalHeight);
    std::vector<int> nearest;
    std::vector<int> neighbours;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const VTPoint_<int>& p = centres[static_cast<size_t>(marks[i])];
        NeighbourCandidates(p, reach, neighbours);
        int best = INT_MAX;
        for (int id : neighbours) {
            const VTPoint_<int>& q = centres[static_cast<size_t>(id)];
            if (id == marks[i] || q.x < p.x || (q.x == p.x && q.y <= p.y))
                continue;
            best = std::min(best, static_cast<int>(CalcTwoPtsDistanceTo(p, q)));
        }
        // A mark without a partner enters as INT_MAX and sorts to the end. If about three quarters
        // of the marks are like that, INT_MAX is returned and CalcPossibleBoundWithPointSet skips
        // the direction search.
        nearest.push_back(best);
    }
    if (nearest.empty())
        return INT_MAX;
    std::sort(nearest.begin(), nearest.end());
    // With eight sorted distances 8, 9, 9, 10, 14, 20, 20, 28 this picks index 2, so 9.
    return nearest[nearest.size() / 4];
}

// Replaces the common pitch by one for each direction, again as a lower quartile of nearest
// distances, but counting only partners within 5 degrees of that direction.
void KJQStatisticLocatorBasedOnMarkMatrix::GetDirectedModuleSize(int classIndex, const std::vector<int>& marks,
                                                                 MarkMatrixBarcodeInfo& info)
{
    const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    if (centres.empty())
        return;
    const int reach = 2 * info.modulePitchA;
    std::vector<int> lengthsA, lengthsB, neighbours;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        const VTPoint_<int>& p = centres[static_cast<size_t>(marks[i])];
        NeighbourCandidates(p, reach, neighbours);
        // -1 stands for no partner found yet.
        double bestA = -1, bestB = -1;
        for (int id : neighbours) {
            const VTPoint_<int>& q = centres[static_cast<size_t>(id)];
            if (id == marks[i] || q.x < p.x || (q.x == p.x && q.y <= p.y) || q.x - p.x > reach ||
                std::abs(q.y - p.y) > reach)
                continue;
            const double d = CalcTwoPtsDistanceTo(p, q);
            if (d <= 0)
                continue;
            const int a = SegmentAngle180(p, q);
            if (NearDirection(a, info.pitchAngle))
                bestA = bestA < 0 ? d : std::min(bestA, d);
            else if (NearDirection(a, info.pitchAngleB))
                bestB = bestB < 0 ? d : std::min(bestB, d);
        }
        if (bestA > 0)
            lengthsA.push_back(MathUtils::round(static_cast<float>(bestA)));
        if (bestB > 0)
            lengthsB.push_back(MathUtils::round(static_cast<float>(bestB)));
    }
    std::sort(lengthsA.begin(), lengthsA.end());
    std::sort(lengthsB.begin(), lengthsB.end());
    // A direction without any measured length keeps the pitch it came with.
    if (!lengthsA.empty())
        info.modulePitchA = lengthsA[lengthsA.size() / 4];
    if (!lengthsB.empty())
        info.modulePitchB = lengthsB[lengthsB.size() / 4];
}

// Recovers marks that have run together into bars. Long, thin contours along a lattice direction
// are collected from the region's blocks, then cut into points one pitch apart, which join the
// class centres, the working list and the spatial index. Returns the number of points added.
int KJQStatisticLocatorBasedOnMarkMatrix::ExtendPointSet(const int* region, std::vector<int>& marks,
                                                         MarkMatrixBarcodeInfo& info, int classIndex)
{
    // Both pitches are divisors below.
    if (!contourPoints || !contourInfos || info.modulePitchA <= 0 || info.modulePitchB <= 0)
        return 0;
    const int startCount = static_cast<int>(marks.size());
    const int m = std::max(info.markSizeA, info.markSizeB);
    const double angles[2] = {info.pitchAngle * kPi / 180.0, info.pitchAngleB * kPi / 180.0};
    double thinnest[2], thickest[2];
    for (int k = 0; k < 2; ++k) {
        const double s = std::fabs(std::sin(angles[k])), c = std::fabs(std::cos(angles[k]));
        // Expected bar thickness across its direction. At angle 0 only the mark height counts, at
        // 90 only the width: heights of 6 to 10 allow bars 5 to 10 thick at angle 0, the lower
        // bound being eased by one pixel.
        thinnest[k] = std::max(1.0, info.markWidthMin * s + info.markHeightMin * c - 1);
        thickest[k] = info.markWidthMax * s + info.markHeightMax * c;
    }
    // start is the middle of one short end, and length runs from the first mark centre to the
    // last, which is the long side less one mark thickness.
    struct Bar {
        double angle;
        int length;
        VTPoint_<float> start;
    };
    std::vector<Bar> bars[2];
    const int cols0 = spatialIndex->GetLevelColsByLevel(0);
    for (int r = region[0]; r <= region[1]; ++r)
        for (int c = region[2]; c <= region[3]; ++c)
            for (int id : blockContours[static_cast<size_t>(r * cols0 + c)]) {
                const std::vector<VTPoint_<int>>& points = (*contourPoints)[static_cast<size_t>(id)];
                const long long n = static_cast<long long>(points.size());
                // A cheap test on the outline's point count before the rectangle is fitted; for m
                // = 10 it passes 40 to 5120 points.
                if (n < 4LL * m || n > 512LL * m)
                    continue;
                const VTRotatedRect rect = VTContour::MinRect(points);
                const double longSide = std::max(rect.width, rect.height), shortSide = std::min(rect.width, rect.height);
                if (longSide < 2 * shortSide)
                    continue;
                const double axis = rect.width >= rect.height ? rect.angle + 180.0 : rect.angle + 90.0;
                // Brings the axis into 0 to 179, also for negative rectangle angles: -30 with the
                // width as the long side becomes 150.
                const int axis180 = ((static_cast<int>(std::lround(axis)) % 180) + 180) % 180;
                int direction = -1, count = 0;
                if (NearDirection(axis180, info.pitchAngle) && shortSide >= thinnest[0] && shortSide <= thickest[0]) {
                    if (shortSide + info.modulePitchA > longSide || longSide > 10.0 * info.modulePitchB)
                        continue;
                    direction = 0;
                    // Marks in the bar: a long side of 58, a thickness of 10 and a pitch of 12
                    // give 48 / 12 + 1 = 5.
                    count = static_cast<int>((longSide - shortSide) / info.modulePitchA) + 1;
                } else if (NearDirection(axis180, info.pitchAngleB) && shortSide >= thinnest[1] &&
                           shortSide <= thickest[1] && shortSide + info.modulePitchB - 1 <= longSide &&
                           longSide <= 10.0 * info.modulePitchB) {
                    direction = 1;
                    count = static_cast<int>((longSide - shortSide) / info.modulePitchB) + 1;
                } else {
                    continue;
                }
                const double area = VTContour::CalcContourArea(points, false);
                // The contour must cover nearly the area of that many discs as wide as the bar.
                // Five discs of diameter 10 ask for about 373 square pixels; a bent or hollow
                // shape with a large rectangle falls short.
                if (area < 0.95 * count * kPi * shortSide * shortSide / 4)
                    continue;
                const double a = axis * kPi / 180.0;
                const VTPoint_<float> start(static_cast<float>(rect.centerX - longSide / 2 * std::cos(a)),
                                            static_cast<float>(rect.centerY - longSide / 2 * std::sin(a)));
                bars[direction].push_back({axis, static_cast<int>(longSide - shortSide), start});
            }
    std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    // Inclusive pixel bounds of the region, from 32-pixel blocks: columns 3 to 4 span x from 96 to
    // 159.
    const int x0 = region[2] * 32, x1 = (region[3] + 1) * 32 - 1, y0 = region[0] * 32, y1 = (region[1] + 1) * 32 - 1;
    int added = 0;
    for (int k = 0; k < 2; ++k) {
        // With 30 or more bars in a direction, none of them is used.
        if (bars[k].size() > 29)
            continue;
        // Bound by reference, so the corrected pitch also reaches the bounding step that follows.
        int& pitch = k == 0 ? info.modulePitchA : info.modulePitchB;
        std::vector<int> lengths;
        for (const Bar& bar : bars[k])
            lengths.push_back(bar.length);
        fixModuleSize(pitch, lengths, m);
        if (pitch <= 0)
            continue;
        for (const Bar& bar : bars[k]) {
            const VTPoint_<int> first = Along(bar.start, bar.angle, m / 2);
            const VTPoint_<float> origin(static_cast<float>(first.x), static_cast<float>(first.y));
            // Every point is computed from the same origin, so rounding errors do not add up along
            // the bar. A length of 48 at pitch 12 gives steps 0 to 4, five points.
            for (int step = 0; step <= bar.length / pitch; ++step) {
                const VTPoint_<int> p = Along(origin, bar.angle, static_cast<double>(step) * pitch);
                // Points outside the region would stay in the index after ClearRegion has emptied
                // the region's blocks.
                if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1)
                    continue;
                // The id is the position in the class centres, so it must be read before the push.
                // Centres are only appended here, which keeps earlier ids valid.
                const int id = static_cast<int>(centres.size());
                centres.push_back(p);
                marks.push_back(id);
                spatialIndex->InsertSelectedContourIntoSpatialIndex(id, p);
                ++added;
            }
        }
    }
    // Raises the score by the share of new points, unless they number half the original marks or
    // more. 10 points added to 40 marks turn a score of 60 into 80.
    if (added > 0 && added < startCount / 2.0)
        info.latticeScore = std::min(100, info.latticeScore + added * 100 / static_cast<int>(marks.size()));
    return added;
}

// Mean distance of the lengths from their nearest multiple of pitch, in percent of the pitch, so 0
// is a perfect fit and 50 the worst. Lengths 24 and 37 at pitch 12 miss by 0 and 1, which gives 4.
int KJQStatisticLocatorBasedOnMarkMatrix::testModuleSize(const std::vector<int>& lengths, int pitch)
{
    if (lengths.empty() || pitch <= 0)
        return INT_MAX;
    long long sum = 0;
    for (int len : lengths) {
        const int r = len % pitch;
        sum += std::min(r, pitch - r);
    }
    return MathUtils::round(static_cast<float>(sum * 100.0 / pitch / static_cast<double>(lengths.size())));
}

// Tries pitches downwards from five above the given one, keeps the best improvement and stops once
// the error is under 10 percent. Fewer than 5 or more than 10 lengths leave the pitch alone.
void KJQStatisticLocatorBasedOnMarkMatrix::fixModuleSize(int& pitch, std::vector<int>& lengths, int minimum)
{
    if (lengths.size() < 5 || lengths.size() > 10)
        return;
    int i = pitch + 5;
    int best = testModuleSize(lengths, i);
    int answer = pitch;
    // Stays above half the pitch, because half of a fitting pitch divides the same lengths just as
    // well, and not below the mark size.
    const int floor = std::max(pitch / 2 + 1, minimum);
    while (best >= 10) {
        --i;
        if (i < floor || i < 2)
            break;
        const int value = testModuleSize(lengths, i);
        if (value < best) {
            best = value;
            answer = i;
        }
    }
    pitch = answer;
}

// Splits the marks by the quadrilateral in info.areaVertices, which must be set beforehand. Inside
// marks are stored as coordinates for the zone, outside ones as ids for the next round. outside
// must be a different vector from marks, since it is cleared before marks is read.
void KJQStatisticLocatorBasedOnMarkMatrix::CalcInsideCodeAreaMidPoint(MarkMatrixBarcodeInfo& info,
                                                                      std::vector<int>& marks,
                                                                      std::vector<int>& outside, int classIndex)
{
    const std::vector<VTPoint_<int>>& centres = typeCentres[static_cast<size_t>(classIndex)];
    info.markCentres.clear();
    outside.clear();
    for (int id : marks) {
        const VTPoint_<int>& p = centres[static_cast<size_t>(id)];
        if (isPointInQuad(p.x, p.y, info.areaVertices))
            info.markCentres.push_back(p);
        else
            outside.push_back(id);
    }
    if (!outside.empty())
        info.isDotCodeCandidate = true;
}

}  // namespace kjq
}  // namespace veltrosan
