/*
 * Moves the four sides of a code area, first inward onto the marks and then outward to the
 * background. PushInBoundary steps each side toward the centre until two nearby probes see the
 * same marks, then scores slightly turned and shifted candidates and keeps the best.
 * PushOutBoundary starts from those sides and steps away from the centre for as long as it still
 * meets something other than background. Moving one side leaves its corners open, so RebuildSides
 * has to run before corners or the centre are read again. Both pushes need exactly four sides and
 * give up with false when time runs out.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "falvex/VTContourImg.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTQuad.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"

namespace veltrosan {
namespace kjq {
namespace {

constexpr int kInward = LSTD_RIGHT_NORMAL;
constexpr int kOutward = LSTD_LEFT_NORMAL;

float MiddleDistance(const LineSegmentInfos& a, const LineSegmentInfos& b)
{
    const VTPoint_<int> p = a.CalcMiddlePointCoord(), q = b.CalcMiddlePointCoord();
    const int dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

// Two probes of one side hit the same marks: their wave positions agree.
bool SamePositions(const std::vector<int>& p1, const std::vector<int>& p2, float near)
{
    // Each position of the shorter list is matched to its nearest in the longer one. Empty lists
    // agree, which is what the binary test of IsBoundaryInCodeArea relies on, since it leaves the
    // positions unfilled.
    const std::vector<int>& a = p1.size() <= p2.size() ? p1 : p2;
    const std::vector<int>& b = p1.size() <= p2.size() ? p2 : p1;
    if (a.empty())
        return true;
    float sum = 0.0f;
    int close = 0;
    for (int x : a) {
        int best = std::numeric_limits<int>::max();
        for (int y : b)
            best = std::min(best, std::abs(x - y));
        sum += b.empty() ? 1000.0f : static_cast<float>(best);
        close += !b.empty() && best < 2 ? 1 : 0;
    }
    // Either test is enough. With near = 7, distances 1, 0 and 8 average 3 and agree; distances 1,
    // 0, 1 and 60 average 15.5, but three of the four are below 2 and 3 > 2.6, so one lost wave
    // does no harm.
    return sum / static_cast<float>(a.size()) < near || close > 0.65f * static_cast<float>(a.size());
}

float LargestSpan(const std::vector<VTPoint_<int>>& points)
{
    float best = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            best = std::max(best, std::hypot(static_cast<float>(points[i].x - points[j].x),
                                             static_cast<float>(points[i].y - points[j].y)));
    return best;
}

}  // namespace

// Makes neighbouring sides meet again: the quad built from the four lines supplies the corners,
// and side i then runs from corner i to corner i + 1, with the last side closing at corner 0. The
// vertices are also written out if the caller passes an array.
void RebuildSides(std::vector<LineSegmentInfos>& sides, VTPoint_<int>* vertices)
{
    if (sides.size() != 4)
        return;
    VT_LineSegmentEnhanced edges[4];
    for (int i = 0; i < 4; ++i)
        edges[i] = VT_LineSegmentEnhanced(sides[static_cast<size_t>(i)].startPoint,
                                          sides[static_cast<size_t>(i)].endPoint);
    const VT_Quad quad(edges);
    for (int i = 0; i < 4; ++i) {
        LineSegmentInfos& side = sides[static_cast<size_t>(i)];
        side.startPoint = quad.GetVertex(i);
        side.endPoint = quad.GetVertex((i + 1) % 4);
        side.Init();
        if (vertices)
            vertices[i] = quad.GetVertex(i);
    }
}

bool KJQMarkMatrixBoundDetector::TimedOut() const
{
    // Without a contour image there is nothing to ask, and the search runs without a time limit.
    return contourImg && contourImg->IsNeedExiting();
}

bool KJQMarkMatrixBoundDetector::InImage(const VTPoint_<int>& p) const
{
    const cv::Mat& image = grayImage->GetMat();
    return p.x >= 0 && p.y >= 0 && p.x < image.cols && p.y < image.rows;
}

bool KJQMarkMatrixBoundDetector::PushInBoundary(std::vector<LineSegmentInfos>& sides, const VTPoint_<int>& centre,
                                                bool useGrayScore, float contrast, int* extremeCounts,
                                                bool* sideEnabled)
{
    if (sides.size() != 4 || !grayImage || !binaryImage)
        return false;
    const MarkMatrixBarcodeInfo& info = Info();
    const float minScore = useGrayScore ? 5.0f : 10.0f;
    // Half of the smaller peak count of the two directions: counts of 9 and 12 give 4.
    const int half = static_cast<int>(0.5 * std::min(extremeCounts[0], extremeCounts[1]));
    const float d02 = MiddleDistance(sides[0], sides[2]), d13 = MiddleDistance(sides[1], sides[3]);
    const cv::Mat& binary = binaryImage->GetMat();
    // One pixel of the unzoomed image, so a side covers the same ground per try after a zoom.
    const int step0 = std::max(1, imageScale);
    for (int i = 0; i < 4; ++i) {
        if (!sideEnabled[i])
            continue;
        LineSegmentInfos& side = sides[static_cast<size_t>(i)];
        const int ms = std::max(1, SideModuleSize(i));
        const float near = 0.7f * static_cast<float>(ms);
        // Taken from the centre and not from the order of the corners, so inward is right
        // whichever way the side runs.
        const int in = side.CalcPointPositionStatus(centre, 1);
        if (!InImage(side))
            return false;

        // Reach the code: two probes a little apart must see the same marks.
        bool confirmed = false;
        // The second probe looks up to one module further in. The first probe line that passes the
        // test decides: if its waves lie elsewhere, the side itself moves on by one step and both
        // are tried again. A side that is not confirmed within 100 tries fails the whole push.
        for (int tries = 0; tries < 100 && !confirmed; ++tries) {
            std::vector<int> p1;
            if (IsBoundaryInCodeArea(side, useGrayScore, contrast, half, ms, p1)) {
                LineSegmentInfos probe(side);
                for (int k = 0; k < ms && !confirmed; ++k) {
                    probe.TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(in), step0);
                    std::vector<int> p2;
                    if (IsBoundaryInCodeArea(probe, useGrayScore, contrast, half, ms, p2)) {
                        confirmed = SamePositions(p1, p2, near);
                        break;
                    }
                }
            }
            if (!confirmed)
                side.TranslateBasedOnDirection(static_cast<VT_LS_Translating_Direction>(in), step0);
        }
        if (!confirmed || TimedOut())
            return false;

        std::vector<VTPoint_<int>> pts;
        FindPointsNearBounary(info.markCentres, side, near, pts);
        // More than four mark centres spread over half of the side already fix its direction, so
        // no other angles need to be tried.
        const bool strong = !isDotCode && pts.size() > 4 && LargestSpan(pts) > 0.5f * side.GetRealLength();
        // Line directions repeat every 180 degrees: 179 and 0 differ by 179, which folds to 1 and
        // counts as aligned.
        int diff = std::abs(static_cast<int>(info.sideLines[2 * i + 1]) - side.CalcAngle() % 180);
        if (diff > 90)
            diff = 180 - diff;
        const bool aligned =
            info.sideLines[2 * i] >= (isDotCode ? 20 : 15) && info.latticeScore > 94 && diff < 2;
        const int range = aligned || strong ? 0 : (isDotCode ? 5 : 3);
        std::vector<LineSegmentInfos> cands;
        FindAllLineSegmentInLimitedAngleRange(side, range, cands);
        LineSegmentInfos best = cands[0];

        // Grows with the module size to limit the number of scores: a module of 14 moves by 1
        // pixel, one of 30 by 3.
        const int step = ms / 15 + 1;
        const float across = i == 1 || i == 2 ? d13 : d02;
        int maxMove = std::min(static_cast<int>(across), std::max(binary.cols, binary.rows));
        if (isDotCode)
            maxMove /= 2;
        int budget = (i == 0 || i == 3 ? binary.cols : binary.rows) / 2;
        int moved = 0, limit = ms, evaluations = 0;
        float bestScore = 0.0f;
        while (moved < limit && limit < maxMove) {
            if (budget < 1)
                return false;
            // Candidates outside the image are not scored, but they still move along and may come
            // into view later.
            for (LineSegmentInfos& cand : cands) {
                if (!InImage(cand))
                    continue;
                // The binary scoring gives no verdict of its own, so its candidates compete by
                // score alone.
                const bool ok = useGrayScore ? CalcScoreOfBoundaryInGrayImg(cand, pts, contrast, side, half, 0, 0, 0,
                                                                            true, static_cast<float>(ms), false)
                                             : (CalcScoreOfBoundaryInBinImg(cand, marksAreDark, pts, ms, false), true);
                // The clock is asked only once in 257 scores to keep the inner loop cheap.
                if (++evaluations % 257 == 0 && TimedOut())
                    return false;
                // The strict comparison keeps the earlier, outer candidate on a tie, and a score
                // of 0 never wins.
                if (ok && cand.score > bestScore) {
                    bestScore = cand.score;
                    best = cand;
                }
            }
            TranslateLines(cands, in, step);
            moved += step;
            if (moved == limit && bestScore < minScore) {
                limit += ms;
                FindPointsNearBounary(info.markCentres, cands[0], near, pts);
            }
            --budget;
        }
        if (TimedOut())
            return false;
        // Below the minimum score the side stays where the two probes confirmed it, which is not
        // an error.
        if (bestScore >= minScore) {
            side = best;
            side.score = bestScore;
        }
    }
    return true;
}

bool KJQMarkMatrixBoundDetector::PushOutBoundary(std::vector<LineSegmentInfos>& sides, const VTPoint_<int>&, bool,
                                                 float contrast, bool* sideEnabled)
{
    if (sides.size() != 4 || !grayImage)
        return false;
    solidSides.clear();
    virtualSides.clear();
    const cv::Mat& image = grayImage->GetMat();
    // The longer pair of sides goes first: if side 0 is no longer than side 1, the order is 1, 3,
    // 0, 2.
    const int order[2][4] = {{1, 3, 0, 2}, {0, 2, 1, 3}};
    const int* visit = order[sides[0].GetRealLength() <= sides[1].GetRealLength() ? 0 : 1];
    for (int v = 0; v < 4; ++v) {
        const int s = visit[v];
        if (!sideEnabled[s])
            continue;
        const float hi = sides[static_cast<size_t>(s)].highLevel, lo = sides[static_cast<size_t>(s)].lowLevel;
        const float delta = lo - hi;
        const int ms = std::max(1, SideModuleSize(s));
        const int range = MathUtils::round(1.8f * static_cast<float>(ms));
        // A module of 20 gives a range of 36 and a step of 36 / 15 + 1 = 3. With marks of 4 pixels
        // that is 0.75 of a mark and could jump over one, so the step falls to 1.
        int step = range / 15 + 1;
        if (markSize > 0 && static_cast<float>(step) / markSize > 0.6f)
            step = static_cast<int>(markSize / 15 + 1);

        // The side handled before this one may have moved, which shifts the corners it shares with
        // its neighbours; the centre below needs the current ones.
        RebuildSides(sides);
        VTPoint_<int> corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = sides[static_cast<size_t>(i)].startPoint;
        const VT_Quad quad(corners);
        const int in = sides[static_cast<size_t>(s)].CalcPointPositionStatus(quad.GetCentralPoint(), 1);
        const int out = in == kOutward ? kInward : kOutward;
        LineSegmentInfos& side = sides[static_cast<size_t>(s)];
        CalcScoreOfBackground(side, side, contrast, lo, static_cast<float>(ms), markSize, -1, 0.3f);
        // Stays fixed while side moves outward, so each later line is compared with the same
        // starting line and errors do not add up.
        const LineSegmentInfos base = side;

        bool working = true;
        // Each time a line is not background, the side jumps there and the search starts over with
        // the full range. It ends when a whole pass finds nothing more, or too many misses come in
        // a row.
        while (working) {
            if (TimedOut())
                return false;
            working = false;
            int misses = 0;
            // With a module of 20 and a step of 3, six misses end the pass.
            for (int d = step; d <= range && misses < ms / step; d += step) {
                std::vector<LineSegmentInfos> moved(1, side);
                TranslateLines(moved, out, d);
                LineSegmentInfos& m = moved[0];
                auto onFrame = [&](const VTPoint_<int>& p) {
                    return p.x < 1 || p.y < 1 || p.x >= image.cols - 1 || p.y >= image.rows - 1;
                };
                // An end on the outermost pixels is pulled back by five steps, 10 pixels for a
                // step of 2. A line no longer than that has nothing left to test, and the push
                // fails.
                const float cut = 5.0f * static_cast<float>(step);
                if (onFrame(m.startPoint)) {
                    if (m.GetRealLength() <= cut)
                        return false;
                    m.StretchLength(LSPA_START_POINT, -cut, LSLTM_PIXELS);
                }
                if (onFrame(m.endPoint)) {
                    if (m.GetRealLength() <= cut)
                        return false;
                    m.StretchLength(LSPA_END_POINT, -cut, LSLTM_PIXELS);
                }
                if (!InImage(m))
                    continue;
                const bool background =
                    CalcScoreOfBackground(m, base, contrast, lo, static_cast<float>(ms), markSize, -1, 0.3f);
                if (!isDotCode) {
                    bool solid = ConfirmIsSolidBoundary(m, base, contrast, lo, ms, static_cast<int>(markSize),
                                                        meanMarkLevel);
                    if (solid ||
                        ConfirmIsVirtualBoundary(m, base, contrast, ms, static_cast<int>(markSize))) {
                        // A solid or virtual boundary settles the side: working is still false, so
                        // the break also ends the outer loop.
                        isSideConfirmed[s] = true;
                        AdjustConfirmedBoundaryToOutSide(m, contrast, lo, ms, static_cast<int>(markSize), solid,
                                                         side);
                        side.score = 0.0f;
                        (solid ? solidSides : virtualSides).push_back(s);
                        break;
                    }
                }
                // Few peaks count as a miss unless the line is still dark enough. With hi 200 and
                // lo 80 the bound is 200 - 60 = 140, so a low level of 130 clears the misses.
                if (m.peakCount < 3) {
                    ++misses;
                    if (m.lowLevel <= hi - 0.5f * std::fabs(delta))
                        misses = 0;
                } else {
                    misses = 0;
                }
                if (!background) {
                    side = m;
                    side.score = 0.0f;
                    working = true;
                    break;
                }
            }
        }
        if (TimedOut())
            return false;
    }
    // The last side moved has left its corners open, and callers expect closed ones.
    RebuildSides(sides);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
