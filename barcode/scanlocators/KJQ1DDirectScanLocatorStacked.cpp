// Extension of a short, possibly slanted row of a stacked linear code: pairs
// of probe lines fanned out from each end, agreeing stops fitted to the ends.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"
#include "scanlocators/OneDExtensionSteps.h"

namespace veltrosan {
namespace kjq {

namespace {

using onedext::BorderEnd;
using onedext::BorderEndAtAngle;
using onedext::Segments;

float Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<float>(a.x - b.x), static_cast<float>(a.y - b.y));
}

VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) / 2, (a.y + b.y) / 2);
}

int AngleTo(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VT_LineSegmentEnhanced(a, b).CalcAngle();
}

// Counts per side and the records of the attempts accepted there.
struct SideFan {
    // Maps a run count to how often it was accepted. Prune may erase entries here while their
    // records stay in the vector until Finish filters them.
    std::map<int, int> histogram;
    // The dominant count, or -1 while none is established; Accept then takes any positive count.
    int best = -1;
    std::vector<TryExtendInfo> records;

    bool Accept(int count)
    {
        // Counts above best pass, so a longer reading can still take over. With best at 20, a
        // count of 15 is refused and 17 is kept.
        if (count <= 0 || (best > 0 && static_cast<float>(count) < 0.8f * static_cast<float>(best)))
            return false;
        ++histogram[count];
        return true;
    }
    // Drops counts far below an established one and picks the dominant count.
    void Prune()
    {
        const float g = best > 0 ? static_cast<float>(histogram[best]) : -1.0f;
        // At least three sightings, or 60% of those of the current best, are needed before a count
        // may push out shorter ones.
        const float need = std::max(3.0f, 0.6f * g);
        // Walks from the largest count down, so the longest well-supported reading sets the floor.
        // With {10:2, 15:1, 20:3} the floor is 16, both shorter counts go and best becomes 20.
        for (auto it = histogram.rbegin(); it != histogram.rend(); ++it)
            if (static_cast<float>(it->second) >= need) {
                const float floor = 0.8f * static_cast<float>(it->first);
                for (auto low = histogram.begin(); low != histogram.end() && low->first < it->first;)
                    low = static_cast<float>(low->first) < floor ? histogram.erase(low) : std::next(low);
                break;
            }
        int sum = 0, top = -1, topFreq = 0;
        for (const auto& e : histogram) {
            sum += e.second;
            // The map runs in ascending order, so >= gives a tie to the larger count.
            if (e.second >= topFreq) {
                topFreq = e.second;
                top = e.first;
            }
        }
        // Without a share above 30% of the sightings there is no best, and Accept stops filtering
        // until a later Prune finds one.
        best = top >= 0 && static_cast<float>(topFreq) > 0.3f * static_cast<float>(sum) ? top : -1;
    }
    // Keeps the records of the largest count seen often enough.
    void Finish()
    {
        int freqBest = 0;
        if (best > 0 && histogram.count(best))
            freqBest = histogram[best];
        // With best seen 10 times, a longer count seen twice wins and one seen once is ignored as
        // a stray. With no best, a single sighting is enough.
        const float need = std::max(1.0f, 0.2f * static_cast<float>(freqBest));
        int final = -1;
        // Ascending order leaves the largest qualifying count in final. The records kept therefore
        // share one count, and the points fitted later belong to the same run.
        for (const auto& e : histogram)
            if (static_cast<float>(e.second) >= need)
                final = e.first;
        records.erase(std::remove_if(records.begin(), records.end(),
                                     [final](const TryExtendInfo& r) { return r.count != final; }),
                      records.end());
    }
};

}  // namespace

// Brings the stops of two probe lines to within tolerance of each other, measured by end position
// along each line. stops holds run indices and is changed when an earlier pair is found or when
// either is negative, which sets both to -1. searched tells that the stops were replaced by an
// earlier pair.
bool KJQ1DDirectScanLocator::FindSameStopPositionInAngleScan(const VT_BinaryImageProbeLine* lines, int stops[2],
                                                             int tolerance, bool& searched)
{
    searched = false;
    if (stops[0] < 0 || stops[1] < 0) {
        stops[0] = stops[1] = -1;
        return false;
    }
    const Segments& a = lines[0].GetSegmentInfoVector();
    const Segments& b = lines[1].GetSegmentInfoVector();
    auto end = [&](int line, int i) {
        return (line == 0 ? a : b)[static_cast<size_t>(i)].endPosition;
    };
    if (std::abs(end(0, stops[0]) - end(1, stops[1])) <= tolerance)
        return true;
    // The line that ran farther probably passed the code's end, so its stop is walked back first,
    // in the inner loop. With the other stop at 100, stops at 160, 130 and 104 and a tolerance of
    // 6, the pair 100 and 104 is taken.
    const int further = end(0, stops[0]) > end(1, stops[1]) ? 0 : 1, other = 1 - further;
    // Steps of two keep the parity of the starting run, and so its colour where bars and spaces
    // alternate.
    for (int i = stops[other]; i >= 0; i -= 2)
        for (int j = stops[further]; j >= 0; j -= 2)
            if (std::abs(end(other, i) - end(further, j)) <= tolerance) {
                stops[other] = i;
                stops[further] = j;
                searched = true;
                return true;
            }
    return false;
}

// Turns both probe lines about their start points by the same angle, the smallest from 3 to 29
// degrees that Rotate accepts for both, and takes each end from BorderEnd again. Both are turned
// before either end is written, so a refusal leaves the pair unchanged. The caller passes height
// and width as the last valid row and column, in that order.
bool KJQ1DDirectScanLocator::UpdateEndPointTmp(VTPoint_<int> ends[2], const VTPoint_<int>& a,
                                               const VTPoint_<int>& b, int direction, int height, int width)
{
    const VTPoint_<int> from[2] = {a, b};
    for (int degrees = 3; degrees <= 29; ++degrees) {
        VT_LineSegmentEnhanced turned[2] = {VT_LineSegmentEnhanced(a, ends[0]), VT_LineSegmentEnhanced(b, ends[1])};
        if (!turned[0].Rotate(LSPA_START_POINT, direction * degrees) ||
            !turned[1].Rotate(LSPA_START_POINT, direction * degrees))
            continue;
        for (int k = 0; k < 2; ++k)
            ends[k] = BorderEnd(from[k], turned[k].endPoint.x - from[k].x, turned[k].endPoint.y - from[k].y, width,
                                height);
        return true;
    }
    return false;
}

// Moves the four corners, ordered top left, top right, bottom right, bottom left, out to the
// code's ends. angle is the direction of the rows and threshold the base width for the quiet-zone
// stop. Work is done on a copy: corners, rowRuns and directDecodeRowEnds are written after the
// last failure exit, so a false return leaves them as they were.
bool KJQ1DDirectScanLocator::CalcExtendAreaPtsMutiStackOneDMode(VTPoint_<int> corners[4],
                                                                std::vector<std::vector<int>>& rowRuns, int threshold,
                                                                int angle)
{
    const VTMatrix* bin = BinaryImage();
    const int W = bin->cols(), H = bin->rows();
    VTPoint_<int> c[4] = {corners[0], corners[1], corners[2], corners[3]};
    c[0].x -= 1;
    c[3].x -= 1;
    c[1].x += 1;
    c[2].x += 1;
    const float heightLeft = Distance(c[0], c[3]), heightRight = Distance(c[1], c[2]);
    // The two branches meet at 24, where a quarter is also 6; a threshold of 40 allows 10.
    const int tolerance = threshold < 24 ? 6 : threshold / 4;
    const unsigned mode = threshold > 39 ? 1u : 0u;
    // Side 0 follows corners 0 and 3 backwards, side 1 corners 1 and 2.
    const int sideCorners[2][2] = {{0, 3}, {1, 2}};
    // The left edge runs from corner 3 to corner 0 and the right one from 1 to 2. The direction of
    // the left edge matters later, when sideAngle is oriented by it.
    const VT_LineSegmentEnhanced shortEdges[2] = {VT_LineSegmentEnhanced(c[3], c[0]),
                                                  VT_LineSegmentEnhanced(c[1], c[2])};
    SideFan fans[2];

    for (int side = 0; side < 2; ++side) {
        const VTPoint_<int>& a = c[sideCorners[side][0]];
        const VTPoint_<int>& b = c[sideCorners[side][1]];
        const int along = side == 0 ? angle + 180 : angle;
        const VTPoint_<int> initial[2] = {BorderEndAtAngle(a, along, W - 1, H - 1),
                                          BorderEndAtAngle(b, along, W - 1, H - 1)};
        SideFan& fan = fans[side];
        // The pass with d = -1 includes the unturned pair. The pass with d = 1 begins one turn on,
        // so that pair is not counted twice in the histogram both passes share.
        for (const int d : {-1, 1}) {
            VTPoint_<int> ends[2] = {initial[0], initial[1]};
            int offset = 0;
            if (d > 0) {
                if (!UpdateEndPointTmp(ends, a, b, 1, H - 1, W - 1))
                    continue;
                offset = 1;
            }
            bool lastAccepted = true;
            for (;;) {
                const VT_LineSegmentEnhanced first(a, ends[0]);
                if (first.GetRealLength() < 15.0f)
                    return false;
                const VT_BinaryImageProbeLine lines[2] = {Probe(first, mode),
                                                          Probe(VT_LineSegmentEnhanced(b, ends[1]), mode)};
                const Segments& s0 = lines[0].GetSegmentInfoVector();
                const Segments& s1 = lines[1].GetSegmentInfoVector();
                // offset counts turns, not degrees. The limit grows by one for two turns:
                // threshold 30 at offset -9 gives 34.
                const int limit = std::abs(offset) / 2 + threshold;
                int stops[2] = {onedext::StopBefore(s0, limit, false), onedext::StopBefore(s1, limit, false)};
                int count = 0;
                bool searched = false;
                // The search can walk a stop back to run 0, so the lower bound is tested again
                // after it.
                if (stops[0] >= 1 && stops[1] >= 1 && FindSameStopPositionInAngleScan(lines, stops, tolerance, searched) &&
                    stops[0] >= 1 && stops[1] >= 1) {
                    const int n = std::min(stops[0], stops[1]) + 1;
                    while (count < n) {
                        const int x = s0[static_cast<size_t>(count)].length, y = s1[static_cast<size_t>(count)].length;
                        const int diff = std::abs(x - y);
                        // A difference of 2 always passes; wider runs may differ by a fifth of the
                        // narrower one. 20 against 24 agrees, 20 against 25 ends the match.
                        if (diff > 1 && diff > std::max(2, std::min(x, y) / 5))
                            break;
                        ++count;
                    }
                    // The match must end on a bar, so a trailing space is dropped and matchEnds
                    // lies on the last agreed bar.
                    if (count > 0 && s0[static_cast<size_t>(count - 1)].color != 255)
                        --count;
                    if (count > 0) {
                        const VTPoint_<int> e0 = s0[static_cast<size_t>(count - 1)].endPixel;
                        const VTPoint_<int> e1 = s1[static_cast<size_t>(count - 1)].endPixel;
                        // The two bar ends should line up with the short edge. Over 15 degrees
                        // off, the lines matched different bars, and coinciding points give no
                        // direction at all.
                        if (e0 == e1 ||
                            VT_LineSegmentEnhanced(e0, e1).CalcAngleBetweenLines(shortEdges[side], VAD_90) > 15)
                            count = 0;
                    }
                }
                // Pruning comes before Accept so that the new count is judged against an
                // up-to-date best. Until three records exist best stays -1, and any positive count
                // gets in.
                if (count > 0 && fan.records.size() > 2)
                    fan.Prune();
                const bool accepted = fan.Accept(count);
                if (accepted) {
                    TryExtendInfo r;
                    r.stops[0] = s0[static_cast<size_t>(stops[0])].endPixel;
                    r.stops[1] = s1[static_cast<size_t>(stops[1])].endPixel;
                    r.matchEnds[0] = s0[static_cast<size_t>(count - 1)].endPixel;
                    r.matchEnds[1] = s1[static_cast<size_t>(count - 1)].endPixel;
                    r.count = count;
                    r.offset = offset;
                    fan.records.push_back(r);
                } else if (!lastAccepted && fan.best > 19) {
                    break;
                }
                lastAccepted = accepted;
                // Within 9 degrees of the short edge the probe runs nearly along the bars and
                // would cross too few of them to be of use.
                if (first.CalcAngleBetweenLines(shortEdges[side], VAD_90) <= 9 ||
                    !UpdateEndPointTmp(ends, a, b, d, H - 1, W - 1))
                    break;
                offset += d;
                if (offset < -99 || offset > 99)
                    break;
            }
        }
        fan.Finish();
        // Both ends must be found. This also guarantees that the choice of a record further down
        // never meets an empty list.
        if (fan.records.empty())
            return false;
    }

    // The code's two ends, fitted through the agreeing stops of each side.
    VT_LineSegmentEnhanced fitted[2];
    VTPoint_<int> representative[2];
    for (int side = 0; side < 2; ++side) {
        std::vector<VTPoint_<int>> pts;
        for (const TryExtendInfo& r : fans[side].records)
            pts.insert(pts.end(), {r.matchEnds[0], r.matchEnds[1]});
        // Sorting by row puts the topmost and bottommost points at the ends, which gives the fit
        // its starting line and the side its middle point.
        std::sort(pts.begin(), pts.end(), [](const VTPoint_<int>& p, const VTPoint_<int>& q) { return p.y < q.y; });
        if (pts.front() == pts.back())
            return false;
        fitted[side] = VT_LineSegmentEnhanced(pts.front(), pts.back());
        VTLineSegmentAlgorithm::FitLine(fitted[side], pts, W, H);
        representative[side] = Middle(pts.front(), pts.back());
    }
    if (representative[0] == representative[1])
        return false;
    // Lines have no sense, so angles are taken modulo 180 and those on either side of the wrap are
    // brought together first. 175 and 5 become -5 and 5 with mean 0; averaged as they stand they
    // would give 90, square to both.
    int a0 = fitted[0].CalcAngle() % 180, a1 = fitted[1].CalcAngle() % 180;
    if (a0 > 150 && a1 <= 29)
        a0 -= 180;
    else if (a1 > 150 && a0 <= 29)
        a1 -= 180;
    int sideAngle = ((a0 + a1) / 2 + 180) % 180;
    const int fourth = shortEdges[0].CalcAngle();
    const int gap = std::abs(sideAngle - fourth) % 360;
    // Picks the sense closer to the direction from corner 3 to corner 0: 90 against 270 is turned
    // to 270.
    if (std::min(gap, 360 - gap) > 90)
        sideAngle += 180;
    const VTPoint_<int> centre((c[0].x + c[1].x + c[2].x + c[3].x + 2) / 4, (c[0].y + c[1].y + c[2].y + c[3].y + 2) / 4);
    const VT_LineSegmentEnhanced middleLine(centre, AngleTo(representative[0], representative[1]), 100);
    // Half the mean height: sides of 18 and 22 place each copy 10 from the centre.
    const int half = MathUtils::round((heightLeft + heightRight) / 4.0f);
    VT_LineSegmentEnhanced copies[2] = {middleLine, middleLine};
    copies[0].TranslateBasedOnAngle(sideAngle + 180, half);
    copies[1].TranslateBasedOnAngle(sideAngle, half);
    // Which copy runs along the top depends on the sense of the fitted sides.
    if (Distance(copies[0].CalcMiddlePointCoord(), Middle(c[0], c[1])) >
        Distance(copies[1].CalcMiddlePointCoord(), Middle(c[0], c[1])))
        std::swap(copies[0], copies[1]);
    // After the swap copies[0] is the top line, so the four intersections come out in corner
    // order.
    VTPoint_<int> target[4];
    // A fitted end parallel to the rows has no corner: the extension fails.
    if (!copies[0].CalcIntersectionOfTwoLines(fitted[0], target[0], -1, -1, 0.0f) ||
        !copies[0].CalcIntersectionOfTwoLines(fitted[1], target[1], -1, -1, 0.0f) ||
        !copies[1].CalcIntersectionOfTwoLines(fitted[1], target[2], -1, -1, 0.0f) ||
        !copies[1].CalcIntersectionOfTwoLines(fitted[0], target[3], -1, -1, 0.0f))
        return false;

    for (int side = 0; side < 2; ++side) {
        const int i = sideCorners[side][0], j = sideCorners[side][1];
        const TryExtendInfo* chosen = nullptr;
        float nearest = 0.0f;
        for (const TryExtendInfo& r : fans[side].records) {
            // The intersections serve as a guide; the corners become the measured bar ends of the
            // nearest record. A tie keeps the earlier record.
            const float d = Distance(r.matchEnds[0], target[i]) + Distance(r.matchEnds[1], target[j]);
            if (!chosen || d < nearest) {
                chosen = &r;
                nearest = d;
            }
        }
        c[i] = chosen->matchEnds[0];
        c[j] = chosen->matchEnds[1];
    }

    if (threshold > 39) {
        // Wide modules: the ends step inward off the quiet zone onto ink.
        const size_t stride = bin->GetMat().step[0];
        // Points outside the image count as not space, which ends the walks below at the border as
        // well as at ink or the opposite corner.
        auto onSpace = [&](const VTPoint_<int>& p) {
            return p.x >= 0 && p.x < W && p.y >= 0 && p.y < H &&
                   bin->data()[static_cast<size_t>(p.y) * stride + static_cast<size_t>(p.x)] != 255;
        };
        for (const int i : {0, 3})
            while (onSpace(c[i]) && c[i].x < c[i == 0 ? 1 : 2].x)
                ++c[i].x;
        for (const int i : {1, 2})
            while (onSpace(c[i]) && c[i].x > c[i == 1 ? 0 : 3].x)
                --c[i].x;
    }

    rowRuns.assign(2, std::vector<int>());
    // Both rows are read left to right, hence 3 before 2. directDecodeRowEnds below uses the same
    // order, so its entries match rowRuns by index.
    const int rowLines[2][2] = {{0, 1}, {3, 2}};
    for (int k = 0; k < 2; ++k) {
        const VT_BinaryImageProbeLine line = Probe(VT_LineSegmentEnhanced(c[rowLines[k][0]], c[rowLines[k][1]]), mode);
        for (const auto& seg : line.GetSegmentInfoVector())
            rowRuns[static_cast<size_t>(k)].push_back(seg.length);
    }
    directDecodeRowEnds = {{c[0], c[1]}, {c[3], c[2]}};
    for (int k = 0; k < 4; ++k)
        corners[k] = c[k];
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
