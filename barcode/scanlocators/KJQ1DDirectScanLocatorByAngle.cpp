// Extension of a tilted linear candidate along probe lines from the ends of
// its two core segments out to the quiet zones.

#include <algorithm>
#include <cstdlib>

#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "scanlocators/OneDExtensionSteps.h"

namespace veltrosan {
namespace kjq {

namespace {

using onedext::Segments;

// Any segment colour other than 255 is treated as a space throughout this extension.
constexpr int kInk = 255;

// Side 0 (start) holds the lines from corners 0 and 3, side 1 (end) those
// from corners 1 and 2; entry 0 of a side lies on the first core segment.
constexpr int kSideCorners[2][2] = {{0, 3}, {1, 2}};

// Last index moved back off a space.
int OntoBar(const Segments& s, int stop)
{
    // A stop of -1 (no segment) passes through untouched. A space at index 0 gives -1, so the side
    // then ends at the core itself.
    if (stop >= 0 && s[static_cast<size_t>(stop)].color != kInk)
        --stop;
    return stop;
}

// Widths of segments 0 to stop, nearest the core first; a stop of -1 gives an empty list.
std::vector<int> Lengths(const Segments& s, int stop)
{
    std::vector<int> out;
    for (int i = 0; i <= stop; ++i)
        out.push_back(s[static_cast<size_t>(i)].length);
    return out;
}

}  // namespace

// Works in stages: probe four lines outward, find a stop on each, trim, pair the stops of each
// side, then judge both lines together. rowRuns and directDecodeRowEnds are written only on
// success, but a side that agreed moves its corners even when the result is false.
bool KJQ1DDirectScanLocator::ExtendOneDShortBoundaryByAngle(VTPoint_<int> corners[4],
                                                            std::vector<std::vector<int>>& rowRuns,
                                                            const int widths[2][6], int threshold, bool firstRunIsBar,
                                                            bool& realigned, bool& fail, const int* angles)
{
    realigned = false;
    const int lastX = ImageWidth() - 1, lastY = ImageHeight() - 1;
    const unsigned mode = threshold >= 40 ? 1u : 0u;
    auto outward = [&](int from, int towards, int side) {
        const VTPoint_<int>& p = corners[from];
        if (angles)
            return onedext::BorderEndAtAngle(p, angles[side], lastX, lastY);
        // With corner 0 at (100, 50) and corner 1 at (160, 56) the direction is (-60, -6), so the
        // line runs left and slightly up.
        return onedext::BorderEnd(p, p.x - corners[towards].x, p.y - corners[towards].y, lastX, lastY);
    };
    // Each line continues its core segment away from the segment's other end.
    const VT_BinaryImageProbeLine lines[2][2] = {
        {Probe(VT_LineSegmentEnhanced(corners[0], outward(0, 1, 0)), mode),
         Probe(VT_LineSegmentEnhanced(corners[3], outward(3, 2, 0)), mode)},
        {Probe(VT_LineSegmentEnhanced(corners[1], outward(1, 0, 1)), mode),
         Probe(VT_LineSegmentEnhanced(corners[2], outward(2, 3, 1)), mode)}};
    // These point into the vectors held by lines, which must therefore outlive every use of segs.
    const Segments* segs[2][2] = {{&lines[0][0].GetSegmentInfoVector(), &lines[0][1].GetSegmentInfoVector()},
                                  {&lines[1][0].GetSegmentInfoVector(), &lines[1][1].GetSegmentInfoVector()}};

    WidthHistogram counts[2];
    CountCoreWidths(widths, threshold, counts, firstRunIsBar);
    int stops[2][2];
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < 2; ++j) {
            const Segments& s = *segs[side][j];
            // The segment the border cuts is not counted and ends no side;
            // those counted are at most threshold long.
            stops[side][j] = onedext::StopBefore(s, threshold, true);
            for (int i = 0; i <= stops[side][j]; ++i)
                counts[s[static_cast<size_t>(i)].color == kInk ? 0 : 1].Add(s[static_cast<size_t>(i)].length);
        }

    // fail is both request and answer, so it is read before being cleared. Only the first line of
    // each side is checked, and a stop becomes a count by adding one.
    if (fail) {
        fail = false;
        if (onedext::ThirdRatioViolation(Lengths(*segs[0][0], stops[0][0]), stops[0][0] + 1,
                                         Lengths(*segs[1][0], stops[1][0]), stops[1][0] + 1)) {
            fail = true;
            return false;
        }
    }
    // Judged before the trim below, on counts that still include the segments the trim may cut.
    if (RejectsUniformCandidate(counts)) {
        fail = true;
        return false;
    }

    // Segments much wider than the narrow modules belong to the quiet zone;
    // the trim only ever shortens a line.
    const int p = counts[0].At(counts[0].total * 2 / 5) + counts[1].At(counts[1].total * 2 / 5);
    // The division is on integers: widths 3 and 4 give p = 7, p / 2 = 3 and a limit of 18. With a
    // threshold of 18 or less nothing is trimmed.
    const int limit = (p / 2) * 6;
    if (limit < threshold)
        for (int side = 0; side < 2; ++side)
            for (int j = 0; j < 2; ++j) {
                const Segments& s = *segs[side][j];
                // Starts at 1, so the segment next to the core is never cut.
                for (int i = 1; i <= stops[side][j]; ++i)
                    if (s[static_cast<size_t>(i)].length > limit) {
                        stops[side][j] = s[static_cast<size_t>(i)].color == kInk ? i : i - 1;
                        break;
                    }
            }

    // The tolerance is a quarter of the threshold but at least 2: a threshold of 20 gives 5, one
    // of 6 gives 2.
    const int t = threshold < 8 ? 2 : threshold / 4;
    bool agreed[2], atOnce[2];
    for (int side = 0; side < 2; ++side) {
        const int before = stops[side][0] - stops[side][1];
        bool searched = false;
        agreed[side] = FindSameStopPositionInAngleScan(lines[side], stops[side], t, searched);
        atOnce[side] = agreed[side] && !searched;
        // The change of the index difference counts, not the difference itself: stops 12 and 7
        // paired anew as 6 and 7 go from 5 to -1, a change of 6.
        if (searched && std::abs(stops[side][0] - stops[side][1] - before) > 4)
            realigned = true;
    }

    bool consistent = false;
    // Stops are last indexes, so a sum of 9, such as 5 and 4, means 6 + 5 = 11 segments outside
    // the core.
    if (atOnce[0] && atOnce[1] && stops[0][0] == stops[0][1] && stops[1][0] == stops[1][1] &&
        stops[0][0] + stops[1][0] > 8) {
        consistent = true;
    } else if (stops[0][0] + stops[1][0] >= 38 && stops[0][1] + stops[1][1] >= 38) {
        // Long codes: the lines of each side agree segment by segment.
        int matched[2] = {0, 0};
        std::vector<int> runs[2];
        int sums[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            const Segments& a = *segs[side][0];
            const Segments& b = *segs[side][1];
            const int n = std::min(stops[side][0], stops[side][1]) + 1;
            // Counts the unbroken agreement from the core outward; the first mismatch ends it,
            // even if later segments match again.
            while (matched[side] < n && onedext::RunsMatch(a[static_cast<size_t>(matched[side])].length,
                                                           b[static_cast<size_t>(matched[side])].length))
                ++matched[side];
            for (int i = 0; i < matched[side]; ++i)
                for (int j = 0; j < 2; ++j) {
                    const int w = (*segs[side][j])[static_cast<size_t>(i)].length;
                    runs[j].push_back(w);
                    sums[j] += w;
                }
        }
        const int good = matched[0] + matched[1];
        // The 2 turns the two last indexes into counts. With 45 matched and 52 on the longer line,
        // rest is 7 and 35 < 45 passes; a rest of 10 would fail.
        const int rest = std::max(stops[0][0] + stops[1][0], stops[0][1] + stops[1][1]) + 2 - good;
        if (good > 39 && rest * 5 < good && onedext::ListCloseness(runs[0], sums[0], runs[1], sums[1]) > 0.85f) {
            for (int side = 0; side < 2; ++side)
                for (int j = 0; j < 2; ++j)
                    stops[side][j] = OntoBar(*segs[side][j], matched[side] - 1);
            // Both sides now have matched stops, so both may move their corners below, even one
            // whose pairing had failed.
            agreed[0] = agreed[1] = true;
            consistent = true;
        }
    }

    bool ok = consistent;
    for (int side = 0; side < 2; ++side) {
        if (!agreed[side])
            continue;
        // A stop of -1 leaves its corner on the core.
        for (int j = 0; j < 2; ++j)
            if (stops[side][j] >= 0)
                corners[kSideCorners[side][j]] = (*segs[side][j])[static_cast<size_t>(stops[side][j])].endPixel;
        const int count = std::min(stops[side][0], stops[side][1]) + 1;
        if (ok && count > 0) {
            // Up to five segments on the first line get the lower bar, as one deviating width
            // weighs more in a short mean.
            const float need = stops[side][0] <= 4 ? 0.64f : 0.75f;
            ok = CalcOneDRatioRelationCloseRatioByProbeLine(*segs[side][0], *segs[side][1], count) > need;
        }
    }
    if (!ok)
        return false;

    directDecodeRowEnds = {{corners[0], corners[1]}, {corners[3], corners[2]}};
    rowRuns.assign(2, std::vector<int>());
    for (int k = 0; k < 2; ++k) {
        std::vector<int>& out = rowRuns[static_cast<size_t>(k)];
        // Start widths run outward from the core, so they are reversed to read along the code: 2,
        // 3, 1 becomes 1, 3, 2, followed by the six core widths and the end side as it stands.
        const std::vector<int> start = Lengths(*segs[0][k], stops[0][k]);
        out.assign(start.rbegin(), start.rend());
        out.insert(out.end(), widths[k], widths[k] + 6);
        const std::vector<int> end = Lengths(*segs[1][k], stops[1][k]);
        out.insert(out.end(), end.begin(), end.end());
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
