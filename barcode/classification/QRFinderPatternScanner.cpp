/*
 * Finds a 1:1:3:1:1 finder pattern at one corner of a quad by probing lines, grouping similar run
 * windows and confirming a group with lines at right angles. ScanForQRCodeFinderPattern drives the
 * rest: it lays lines parallel to edge 0, turns their runs into slices, groups and sorts these,
 * then validates the groups in order until one succeeds. Probe lines and slices pile up in two
 * lists shared by all steps, and groups refer to slices by index, so entries must not be removed
 * or reordered. Scores have to be computed before sorting, and sorting done before validation,
 * because the first confirmed group wins.
 */
#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "classification/ConstraintLines.h"
#include "classification/QRCodeClassifier.h"
#include "classification/QuadProbeLines.h"
#include "classification/SliceGroupMembers.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

using Scanner = QRCodeClassifier::FinderPatternScanner;
using Slice = Scanner::PotentialQRCodeFinderPatternSlice;
using Group = Scanner::PotentialQRCodeFinderPatternSliceGroup;
using Runs = std::vector<VT_BinaryImageProbeLine::SegmentInfo>;

using namespace quadprobe;

namespace {

// Module tolerance of a window whose module is m pixels.
float Tolerance(float m)
{
    // The two-pixel floor rules for modules under 10 pixels: a 4-pixel module accepts runs of 2 to
    // 6, while a 20-pixel module gets a tolerance of 4.
    return std::max(2.0f, 0.2f * m);
}

bool Within(int value, int lo, int hi)
{
    return lo <= value && value <= hi;
}

}  // namespace

Slice::PotentialQRCodeFinderPatternSlice(StatusOfQRCodeFinderPatternProbeLine status, bool isPrimary,
                                         int linePosition, const VT_BinaryImageProbeLine& line, int lineIndex,
                                         int firstSegment, int endSegment, int score)
    : status(status),
      isPrimary(isPrimary),
      linePosition(linePosition),
      lineIndex(lineIndex),
      firstSegment(firstSegment),
      endSegment(endSegment),
      score(score)
{
    const Runs& runs = line.GetSegmentInfoVector();
    // The runs are copied, so a slice does not depend on where its probe line is stored.
    segments.assign(runs.begin() + firstSegment, runs.begin() + endSegment);
    // This fills patternLength, startPosition and centerPosition, which the initialiser list
    // leaves unset.
    MeasureRunWindow(line, firstSegment, endSegment, patternLength, startPosition, centerPosition);
}

// The quad is copied but the image is only pointed to; it must be non-null and outlive the scan.
Scanner::FinderPatternScanner(const VTMatrix* image, const VT_Quad& quad) : image(image), searchQuad(quad) {}

// Appends the windows that fit and returns whether there was at least one. A line may yield
// several slices, so callers compare the list size before and after to find the new ones.
bool Scanner::IdentifyQRCodeFinderPatternSlice(const VT_BinaryImageProbeLine& line, int lineIndex, bool isPrimary,
                                               int linePosition, Slices& slices)
{
    const Runs& runs = line.GetSegmentInfoVector();
    const int n = static_cast<int>(runs.size());
    if (n < 5)
        return false;
    const size_t before = slices.size();
    auto L = [&](int k) { return runs[static_cast<size_t>(k)].length; };
    // Steps of two keep the window's first run on the same colour as run 0. Starts go no further
    // than run 8, and with seven runs only 0 and 2 are tried.
    for (int j = 0; j <= std::min(8, n - 5); j += 2) {
        const int r0 = L(j), r1 = L(j + 1), r2 = L(j + 2), r3 = L(j + 3), r4 = L(j + 4);
        // The strict forms need a centre longer than the first run. Once one of them matches, the
        // wider windows from this start are skipped.
        if (r0 < r2) {
            const float m = static_cast<float>(r0 + r1 + r2 + r3 + r4) / 7.0f;
            const float tol = Tolerance(m);
            const int hi = MathUtils::round(m + tol);
            const int lo = std::max(1, MathUtils::round(m - tol));
            if (Within(r0, lo, hi) && Within(r1, lo, hi) && Within(r3, lo, hi) && Within(r4, lo, hi)) {
                // The score falls with the summed deviation. Runs 5, 3, 12, 4, 4 give a module of
                // 4 and a tolerance of 2, so the deviation is 2 of a possible 8 and the score 75.
                const float off = std::fabs(r0 - m) + std::fabs(r1 - m) + std::fabs(r3 - m) + std::fabs(r4 - m);
                slices.emplace_back(QRCodeClassifier::QR_SLICE_EXACT, isPrimary, linePosition, line, lineIndex, j,
                                    j + 5, static_cast<int>(100.0f * (1.0f - off / (4.0f * tol))));
                continue;
            }
            // A shifted edge between dark and light changes two neighbouring runs but not their
            // sum. Runs 7, 1, 12, 1, 7 fail the test above, as 7 exceeds 6, yet both pairs sum to
            // 8, exactly two modules, and score 80.
            const float m2 = 2.0f * m;
            const int hi2 = MathUtils::round(m2 + tol);
            const int lo2 = std::max(2, MathUtils::round(m2 - tol));
            if (Within(r0 + r1, lo2, hi2) && Within(r3 + r4, lo2, hi2)) {
                const float off = std::fabs(r3 + r4 - m2) + std::fabs(r0 + r1 - m2);
                slices.emplace_back(QRCodeClassifier::QR_SLICE_MERGED, isPrimary, linePosition, line, lineIndex, j,
                                    j + 5, static_cast<int>(80.0f * (1.0f - off / (4.0f * tol))));
                continue;
            }
        }
        // The centre may be broken into several runs: widen the window two
        // runs at a time while its first run still fits a module.
        int sum = r0 + r1 + r2 + r3;
        for (int e = j + 5; e <= n; e += 2) {
            // Keeps sum equal to the total of runs j to e - 1: the first pass adds the fifth run,
            // later passes add two.
            sum += L(e - 1) + (e > j + 5 ? L(e - 2) : 0);
            const float m = static_cast<float>(sum) / 7.0f;
            const float tol = Tolerance(m);
            const int hi = MathUtils::round(m + tol);
            const int lo = std::max(1, MathUtils::round(m - tol));
            // The lower bound cannot fall as the window grows, so a first run that is too short
            // now stays too short.
            if (L(j) < lo)
                break;
            const int a = L(j), b = L(j + 1), c = L(e - 2), d = L(e - 1);
            // The inner runs are not tested, only the two at either end. Runs 10, 10, 13, 4, 13,
            // 10, 10 fail as five runs, but all seven sum to 70, a module of 10, and score 60.
            // There is no stop after a match, so a longer window from the same start can be added
            // too.
            if (a <= hi && b <= hi && c <= hi && d <= hi && b >= lo && c >= lo && d >= lo) {
                const float off = std::fabs(b - m) + std::fabs(a - m) + std::fabs(c - m) + std::fabs(d - m);
                slices.emplace_back(QRCodeClassifier::QR_SLICE_SPLIT_CENTRE, isPrimary, linePosition, line,
                                    lineIndex, j, e, static_cast<int>(60.000004f * (1.0f - off / (4.0f * tol))));
            }
        }
    }
    return slices.size() > before;
}

// Starts a group from one slice, which must be a parallel one since it goes straight into
// primaryMembers. The index stays usable when the slice list grows, where a pointer would not.
Group::PotentialQRCodeFinderPatternSliceGroup(const Slices& slices, int index)
    : firstLinePosition(slices[static_cast<size_t>(index)].linePosition),
      meanCenterPosition(slices[static_cast<size_t>(index)].centerPosition),
      meanModuleSize(static_cast<float>(slices[static_cast<size_t>(index)].patternLength) / 7.0f),
      status(slices[static_cast<size_t>(index)].status)
{
    // Room for the few rows a group gathers in the one allocation its first
    // member needs.
    primaryMembers.reserve(4);
    primaryMembers.push_back(index);
}

void Group::AddMember(const Slices& slices, int index)
{
    const Slice& s = slices[static_cast<size_t>(index)];
    // Cross slices are only recorded; centre, module size and status describe the parallel rows
    // alone.
    if (!s.isPrimary) {
        crossMembers.push_back(index);
        return;
    }
    const int n = InsertByLinePosition(primaryMembers, slices, index, firstLinePosition);
    // Running mean in which n weighs the old value: a mean of 3000 over two rows becomes 3100 when
    // a row at 3300 joins.
    meanCenterPosition = (meanCenterPosition * n + s.centerPosition) / (n + 1);
    meanModuleSize = (meanModuleSize * 7.0f * static_cast<float>(n) + static_cast<float>(s.patternLength)) /
                     (7.0f * static_cast<float>(n + 1));
    // The best status wins, so one exact row makes the whole group exact.
    status = std::min(status, s.status);
}

bool Group::IsSameGroup(const Slices& slices, int index, int lengthA, int lengthB) const
{
    const Slice& s = slices[static_cast<size_t>(index)];
    const Slice& first = slices[static_cast<size_t>(primaryMembers.front())];
    const Slice& last = slices[static_cast<size_t>(primaryMembers.back())];
    const float M = meanModuleSize;
    if (s.isPrimary)
        return FitsParallelMembers(s, first, last, meanCenterPosition, M, 7, lengthA, lengthB);
    // Takes at most one slice per cross line. Comparing with the last member is enough because
    // cross members are kept in arrival order.
    if (!crossMembers.empty() && s.lineIndex == slices[static_cast<size_t>(crossMembers.back())].lineIndex)
        return false;
    const float length = static_cast<float>(s.patternLength);
    // Accepts half to twice the expected seven modules: 14 to 56 pixels for a module of 4.
    if (length < 3.5f * M || length > 14.0f * M)
        return false;
    // The cross window's middle lies within two of its own modules of the
    // outermost parallel lines.
    const int reach = s.patternLength * 20000 / (lengthB * 7);
    return std::abs(s.centerPosition - first.linePosition) <= reach &&
           std::abs(s.centerPosition - last.linePosition) <= reach;
}

void Group::UpdateReliabilityScore(const Slices& slices, int lengthA, int lengthB)
{
    (void)lengthB;
    const float M = meanModuleSize;
    int d = 0, f = 0;
    for (int k : primaryMembers) {
        const Slice& s = slices[static_cast<size_t>(k)];
        d += s.score;
        // Full marks at the mean centre, falling to 0 at two modules away; lengthA turns pixels
        // into line positions.
        const int centred = static_cast<int>(
            100.0f * (1.0f - static_cast<float>(std::abs(s.centerPosition - meanCenterPosition)) /
                                 (2.0f * 10000.0f * M / static_cast<float>(lengthA))));
        const int sized =
            static_cast<int>(100.0f * (1.0f - std::fabs(static_cast<float>(s.patternLength) - 7.0f * M) / (3.0f * M)));
        f += (centred + sized) / 2;
    }
    const int c = static_cast<int>(primaryMembers.size());
    const float factor = c > 2 ? 1.0f : 0.8f;
    // Averages per row, with 80 % from the slice scores and 20 % from how well rows agree. Groups
    // of one or two rows lose a fifth, so a single perfect row ends near 80 rather than 100.
    reliabilityScore = static_cast<int>(static_cast<float>(static_cast<int>((0.8f * d + 0.2f * f) / c)) * factor);
}

bool Group::operator<(const PotentialQRCodeFinderPatternSliceGroup& other) const
{
    // Status outranks score: an exact group scoring 30 comes before a merged one scoring 90.
    return status < other.status || (status == other.status && reliabilityScore > other.reliabilityScore);
}

void Scanner::GroupPotentialQRCodeFinderPatternSlice(const Slices& slices, int lenA, int lenB, Groups& groups)
{
    GroupSlicesInOrder(
        slices, groups, [&](const Group& g, int i) { return g.IsSameGroup(slices, i, lenA, lenB); },
        [&](const Slice& s) { return s.isPrimary ? ParallelCentreReach(s, 7, lenA) : -1; });
    // The comparison used by the sort reads these scores, so they must be set first.
    for (Group& g : groups)
        g.UpdateReliabilityScore(slices, lenA, lenB);
    std::stable_sort(groups.begin(), groups.end());
}

// Makes sure the group has two parallel rows, then looks for a column that crosses it. It appends
// to the shared lists as it goes and writes pattern only on success.
bool Group::CheckIsValidPattern(const VTMatrix& image, const VT_Quad& quad, bool centredCrossProbe,
                                std::vector<VT_BinaryImageProbeLine>& probeLines, Slices& slices,
                                QRLocationPattern& pattern)
{
    // Cross lines around the first parallel line have no caller.
    assert(!centredCrossProbe);
    (void)centredCrossProbe;
    const unsigned mode = meanModuleSize > 3.0f ? 1 : 0;
    // The shorter opposite edges are used here, while the scan groups with the longer ones; the
    // same pixel distance is then a larger share, which makes the position limits wider.
    const int minA = std::min(quad.GetEdge(0).GetPixelLength(), quad.GetEdge(2).GetPixelLength());
    const int minB = std::min(quad.GetEdge(1).GetPixelLength(), quad.GetEdge(3).GetPixelLength());

    if (primaryMembers.size() < 2) {
        const float rel = static_cast<float>(slices[static_cast<size_t>(primaryMembers.front())].linePosition) /
                          10000.0f;
        const VT_LineSegmentEnhanced base(FramePoint(quad, 0.0f, rel), FramePoint(quad, 1.0f, rel));
        // A real pattern should also show up a pixel or two beside its only row.
        for (int d : {-2, -1, 1, 2}) {
            VT_LineSegmentEnhanced line = base;
            TranslateLineWithinTwoConstraintLines(line, quad.GetEdge(3), quad.GetEdge(1), LSTD_RIGHT_NORMAL, d);
            // One module in line positions. Ten modules around the mean centre leave about one and
            // a half spare on both sides of a seven-module pattern.
            const int unit = static_cast<int>(10000.0f * meanModuleSize / static_cast<float>(line.GetPixelLength()));
            probeLines.emplace_back(ProbeParameters(&image, line, mode, VBC_WHITE, meanCenterPosition - 5 * unit,
                                                    meanCenterPosition + 5 * unit),
                                    0);
            const size_t before = slices.size();
            if (IdentifyQRCodeFinderPatternSlice(probeLines.back(), static_cast<int>(probeLines.size()) - 1, true,
                                                 PositionAlongEdge3(quad, line), slices))
                AddMember(slices, static_cast<int>(before));
        }
        if (primaryMembers.size() < 2) {
            status = QR_GROUP_REJECTED;
            return false;
        }
    }

    // Read again here because rows added above may have changed the mean.
    const float M = meanModuleSize;
    // The columns stay near the middle: a module of 4 gives a step of 2 and offsets up to 4
    // pixels, inside the 6 pixels that the three-module centre reaches to either side.
    const int step = std::max(1, MathUtils::round(M * 3.0f / 5.0f));
    const float c = static_cast<float>(meanCenterPosition) / 10000.0f;
    const VT_LineSegmentEnhanced base(FramePoint(quad, c, 0.0f), FramePoint(quad, c, 1.0f));
    for (int o : {-2 * step, -step, 0, step, 2 * step}) {
        VT_LineSegmentEnhanced line = base;
        TranslateLineWithinTwoConstraintLines(line, quad.GetEdge(0), quad.GetEdge(2), LSTD_RIGHT_NORMAL, o);
        const int unit = static_cast<int>(10000.0f * M / static_cast<float>(line.GetPixelLength()));
        // Runs from three modules before edge 0 to fourteen beyond it, since the pattern is
        // expected at that edge.
        probeLines.emplace_back(ProbeParameters(&image, line, mode, VBC_WHITE, -3 * unit, 14 * unit), 0);
        const size_t before = slices.size();
        IdentifyQRCodeFinderPatternSlice(probeLines.back(), static_cast<int>(probeLines.size()) - 1, false,
                                         PositionAlongEdge0(quad, line), slices);
        // Covers just the slices this column added, which may be none; the first that fits decides
        // the result.
        for (size_t k = before; k < slices.size(); ++k) {
            if (!IsSameGroup(slices, static_cast<int>(k), minA, minB))
                continue;
            AddMember(slices, static_cast<int>(k));
            const Slice& cross = slices[k];
            const float a = static_cast<float>(meanCenterPosition) / 10000.0f;
            const float b = static_cast<float>(cross.centerPosition) / 10000.0f;
            const VTPoint_<int> centre = FramePoint(quad, a, b);
            const int h = cross.patternLength / 2;
            // The width comes from the mean module size, the height from the cross slice's
            // measured length. The far sides lose one pixel so that the last pixel is included: 28
            // pixels span -14 to +13 around the centre.
            const float a0 = a - 3.5f * M / static_cast<float>(minA);
            const float a1 = a + (3.5f * M - 1.0f) / static_cast<float>(minA);
            const float b0 = b - static_cast<float>(h) / static_cast<float>(minB);
            const float b1 = b + static_cast<float>(h - 1) / static_cast<float>(minB);
            pattern.centerX = static_cast<float>(centre.x);
            pattern.centerY = static_cast<float>(centre.y);
            FrameRectangle(quad, a0, b0, a1, b1, pattern.vertices);
            pattern.innerVertexIndex = 2;
            pattern.moduleSize = ModuleSizeOfSquare(pattern.vertices, 7);
            // This is the score from grouping; rows added during validation do not change it.
            pattern.score = reliabilityScore;
            return true;
        }
    }
    status = QR_GROUP_REJECTED;
    return false;
}

// Scans from edge 0 inwards with a depth limit that adapts to what is found, then groups and
// validates the slices.
bool Scanner::ScanForQRCodeFinderPattern(int maxLineIndex, bool centredCrossProbe, QRLocationPattern& pattern)
{
    const int lenA = std::max(searchQuad.GetEdge(0).GetPixelLength(), searchQuad.GetEdge(2).GetPixelLength());
    const int lenB = std::max(searchQuad.GetEdge(1).GetPixelLength(), searchQuad.GetEdge(3).GetPixelLength());
    int limit = maxLineIndex;
    // Every line is kept for its slices: room for the corner's lines and one
    // group's check lines saves moving them all as the list grows.
    const int planned = std::min(limit, static_cast<int>(0.4f * static_cast<float>(lenB) / 3.0f)) + 1;
    probeLines.reserve(probeLines.size() + static_cast<size_t>(std::max(0, planned)) + 9);
    for (int k = 0;; ++k) {
        // Lines lie 1, 4, 7 and so on pixels inside edge 0 and stay within 40 % of lenB, whatever
        // the limit says.
        const int d = 3 * k + 1;
        if (!(static_cast<float>(d) < 0.4f * static_cast<float>(lenB) && k <= limit))
            break;
        VT_LineSegmentEnhanced line(searchQuad.GetEdge(0));
        TranslateLineWithinTwoConstraintLines(line, searchQuad.GetEdge(3), searchQuad.GetEdge(1), LSTD_RIGHT_NORMAL,
                                              d);
        // From ten pixels before the first vertex over the first 40 % of
        // the line: the pattern sits at the corner.
        probeLines.emplace_back(ProbeParameters(image, line, 1, VBC_WHITE, -100000 / line.GetPixelLength(), 4000), 0);
        const VT_BinaryImageProbeLine& probed = probeLines.back();
        // Must be read before the call below, which may append slices.
        const bool anyBefore = !slices.empty();
        if (IdentifyQRCodeFinderPatternSlice(probed, static_cast<int>(probeLines.size()) - 1, true,
                                             PositionAlongEdge3(searchQuad, line), slices)) {
            if (limit != INT_MAX)
                limit = std::min(limit, MathUtils::round(static_cast<float>(slices.back().patternLength) * 1.2f / 3.0f));
        } else if (!anyBefore) {
            // A wide dark area at the corner lets the scan go deeper.
            int widest = 0;
            const Runs& runs = probed.GetSegmentInfoVector();
            for (size_t r = 0; r < runs.size(); r += 2)
                widest = std::max(widest, runs[r].length);
            // Allows a depth of about twice the widest run: 60 pixels raise the limit to 40 lines,
            // three pixels apart. This stops once any slice exists.
            limit = std::max(limit, 2 * widest / 3);
        }
    }
    GroupPotentialQRCodeFinderPatternSlice(slices, lenA, lenB, sliceGroups);
    // A group's check lays at most four rows and five columns.
    probeLines.reserve(probeLines.size() + 9 * sliceGroups.size());
    // Groups come best first, so later ones are not examined after a success. Lines and slices
    // from rejected groups stay in the lists.
    for (Group& group : sliceGroups)
        if (group.CheckIsValidPattern(*image, searchQuad, centredCrossProbe, probeLines, slices, pattern))
            return true;
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
