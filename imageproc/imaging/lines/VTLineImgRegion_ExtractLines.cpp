/*
 * Cuts contours into straight lines and adds them to the line set. FindAllContourLines hands a
 * contour to ExtractLinesInOneContour, which starts from the four sides of its quad, halves what
 * is not straight, trims overlaps and lets SupplementContourStrLineBeginEndPts push free ends
 * outwards. Lines are held as start and end indices into the contour's points, and an end below
 * its start means that the line passes index 0. Statistics are recomputed after trimming and
 * extending, since they are measured against the line between the two ends. Direction codes,
 * pieces and contour ids are filled in last, and merging depends on them.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <utility>

#include "falvex/VTLineImgRegion.h"
#include "imaging/lines/ContourLineEnds.h"
#include "imaging/lines/LatestCoveringSpan.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// Brings an index into 0 to n - 1 for n above 0. The remainder keeps the sign of the index in C++,
// so -1 with n 10 stays -1 and needs the added n to become 9.
int Wrap(int index, int n)
{
    index %= n;
    return index < 0 ? index + n : index;
}

bool IsStraight(VT_ContourLine& line, const std::vector<VTPoint_<int>>& points, bool strictLength)
{
    return line.IsStraightLine(points, -1, -1, true, strictLength, true);
}

// Gives processor time, not wall time, and skips the clock when level 1 logging is off, as the
// result is used for the log alone.
int ProcessorMs()
{
    if (!VTLog::m_instance.AllowLogging(1, kLogModeText))
        return 0;
    return static_cast<int>(static_cast<double>(clock()) / CLOCKS_PER_SEC * 1000);
}

}  // namespace

// Before C++17 a static constexpr array member needs this definition at namespace scope once its
// address is used.
constexpr int VTLineImgRegionConst::ANGLE_THRESHOLD[2];

VTLineImgRegion::VTLineImgRegion(VTRef<ContourptsAndHierarchySet>& contours, VTRef<VTImgLineSet>& lineSet,
                                 int maxThreads, int remainTime)
    : VTTimeoutChecker(nullptr),
      m_contourSet(contours),
      // Per-worker lists are sized by the thread count and worker 0 is used.
      m_maxThreads(std::max(1, maxThreads)),
      m_lineSet(lineSet)
{
    if (remainTime > 0)
        SetTimeOutVal(remainTime);
}

void VTLineImgRegion::SetLengthOfMinContourToExtract(int length)
{
    if (length > 0)
        m_minContourLength = length;
}

// Runs on the calling thread: all contours go through the lists of worker 0, and those of the
// other workers stay empty. Lines are appended to the set, so lines already in it are kept.
void VTLineImgRegion::FindAllContourLines(bool strictLength)
{
    VTLog::m_instance.WriteFuncStartLog(1, "FindAllContourLines");
    const int start = ProcessorMs();
    auto& contours = m_contourSet->GetContourSet(true);
    auto& infos = m_contourSet->GetContourInfoSet();
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "FindAllContourLines maxThreads %d", m_maxThreads);
    auto& pointInfo = m_lineSet->GetContourPtInfo();
    // Both lists are indexed by contour id, so they must be as long as the contour list before the
    // loop writes to them.
    pointInfo.resize(contours.size());
    infos.resize(contours.size());

    const size_t workers = static_cast<size_t>(m_maxThreads);
    std::vector<std::vector<VT_ContourLine>> work(workers), output(workers);
    std::vector<char> stop(workers, 0);
    std::vector<int> checkCounter(workers, 1);
    for (size_t w = 0; w < workers; ++w) {
        work[w].reserve(16);
        output[w].reserve(contours.size());
    }
    for (int c = 0; c < static_cast<int>(contours.size()); ++c) {
        if (infos[static_cast<size_t>(c)].setAside || stop[0])
            continue;
        if (static_cast<int>(contours[static_cast<size_t>(c)].size()) < m_minContourLength)
            continue;
        work[0].clear();
        // One entry for each contour point, because UpdateContourPtInfo later stores line ids by
        // point index and ignores indices outside this list.
        pointInfo[static_cast<size_t>(c)].assign(contours[static_cast<size_t>(c)].size(), ContourPtInfo());
        // The quad and the level are worked out on demand; ExtractLinesInOneContour reads both and
        // does not check them.
        if (!infos[static_cast<size_t>(c)].quadReady)
            m_contourSet->GetContourQuadVertices(c);
        if (infos[static_cast<size_t>(c)].levelIdx == -1)
            m_contourSet->GetContourLevelIdx(c);
        ExtractLinesInOneContour(c, work[0], output[0], contours, infos, strictLength);
        // Polls the timeout about once per 1024 lines instead of per contour. With the counter at
        // 1 the first check comes at 1024 lines, and the next at 2048. On timeout the remaining
        // contours are skipped, but the lines found so far are still added below.
        if (static_cast<int>(output[0].size() / 1024) >= checkCounter[0]) {
            if (IsNeedExiting())
                std::fill(stop.begin(), stop.end(), 1);
            else
                ++checkCounter[0];
        }
    }
    for (auto& w : work)
        w.clear();
    auto& lines = GetLineSet();
    size_t total = lines.size();
    for (const auto& o : output)
        total += o.size();
    lines.reserve(total);
    for (auto& o : output)
        lines.insert(lines.end(), std::make_move_iterator(o.begin()), std::make_move_iterator(o.end()));
    VTLog::m_instance.WriteFuncEndLog(1, "FindAllContourLines", ProcessorMs() - start);
}

void VTLineImgRegion::ExtractLinesInOneContour(int c, std::vector<VT_ContourLine>& work,
                                               std::vector<VT_ContourLine>& out,
                                               std::vector<std::vector<VTPoint_<int>>>& contours,
                                               std::vector<ContourInfo>& infos, bool strictLength)
{
    const std::vector<VTPoint_<int>>& P = contours[static_cast<size_t>(c)];
    const int n = static_cast<int>(P.size());
    const ContourInfo& info = infos[static_cast<size_t>(c)];
    // Decides the direction in which the quad sides are taken: for i = 0 an odd level runs from
    // vertex 0 to vertex 1, an even one from vertex 1 to vertex 0.
    const bool hole = info.levelIdx % 2 != 0;
    for (int i = 0; i < 4; ++i) {
        const ContourVertex& a = info.quadVertices[hole ? i : (i + 1) % 4];
        const ContourVertex& b = info.quadVertices[hole ? (i + 1) % 4 : i];
        work.emplace_back(VTPoint_<int>(a.x, a.y), VTPoint_<int>(b.x, b.y), a.pointIdx, b.pointIdx, n);
    }

    // The lists are kept per thread from one contour to the next: most
    // contours give a handful of lines, each moved out at the end.
    thread_local std::vector<VT_ContourLine> C;
    C.clear();
    C.reserve(8);
    // The list grows while it is walked, as halves are added at its end, so the loop uses an index
    // and rechecks the size.
    for (size_t k = 0; k < work.size(); ++k) {
        // A copy, because emplace_back further down may move the list's storage.
        VT_ContourLine e = work[k];
        const int m = e.GetContourPixLength();
        const int s = e.GetStartIndexOfContour();
        const int t = e.GetEndIndexOfContour();
        if (m <= 1)
            continue;
        if (m <= 3) {
            // Too short to judge: re-made from four points further back.
            int s2 = s - 4;
            // The start may have gone back past index 0: start 2 on 100 points gives -2, then 98.
            if (s2 < 0)
                s2 += n;
            // Keeps the new start out of lines already accepted. A start of 10 goes back to 6; if
            // a line from 4 to 10 is in the list, the start moves on to 10.
            for (const auto& cand : C) {
                const int cs = cand.GetStartIndexOfContour();
                int ce = cand.GetEndIndexOfContour();
                if (ce < cs)
                    ce += n;
                if (cs <= s2 && s2 < ce)
                    s2 = ce;
            }
            if (s2 >= n)
                s2 -= n;
            // Still negative when the contour has too few points to step back four: start 0 on 3
            // points gives -1.
            if (s2 < 0)
                continue;
            e.InitContourStrLine(P[static_cast<size_t>(s2)], P[static_cast<size_t>(t)], s2, t, n);
            if (IsStraight(e, P, strictLength))
                C.push_back(e);
            continue;
        }
        if (IsStraight(e, P, strictLength)) {
            // With 4 to 7 points halving would leave pieces too short to judge, so the first three
            // steps are tried, then the last three. At most one of the two is kept.
            C.push_back(e);
        } else if (m < 8) {
            const int s3 = Wrap(s + 3, n);
            VT_ContourLine head(P[static_cast<size_t>(s)], P[static_cast<size_t>(s3)], s, s3, n);
            if (IsStraight(head, P, strictLength)) {
                C.push_back(head);
            } else {
                const int t3 = Wrap(t - 3, n);
                VT_ContourLine tail(P[static_cast<size_t>(t3)], P[static_cast<size_t>(t)], t3, t, n);
                if (IsStraight(tail, P, strictLength))
                    C.push_back(tail);
            }
        } else {
            // The plain mean is wrong for a line that passes index 0. From 90 to 10 on 100 points
            // it gives 50, on the far side of the contour; with n added it gives 100, which
            // becomes 0.
            int h = (s + t) / 2;
            if (t < s) {
                h = (s + t + n) / 2;
                if (h >= n)
                    h -= n;
            }
            work.emplace_back(P[static_cast<size_t>(s)], P[static_cast<size_t>(h)], s, h, n);
            work.emplace_back(P[static_cast<size_t>(h)], P[static_cast<size_t>(t)], h, t, n);
        }
    }

    // Each line gives way to the latest line before it in the list that
    // holds its start (from sj up to tj) or its end (past sj up to tj). The
    // lines before stay as they are until their own turn, so those are found
    // in one pass down the list.
    auto span = [&](size_t i, int& s, int& t) {
        // Unwraps the end so that s and t can be compared: 95 to 5 on 100 points becomes 95 to
        // 105.
        s = C[i].GetStartIndexOfContour();
        t = C[i].GetEndIndexOfContour();
        if (t < s)
            t += n;
    };
    thread_local std::vector<int> holdsStart, holdsEnd;
    holdsStart.assign(C.size(), -1);
    holdsEnd.assign(C.size(), -1);
    {
        // The range has to take in each value used below, both as a query and as a span limit, so
        // the raw ends count as well as the unwrapped ones.
        int low = 0, high = 0;
        for (size_t i = 0; i < C.size(); ++i) {
            int s = 0, t = 0;
            span(i, s, t);
            low = std::min({low, s, t - 1, C[i].GetEndIndexOfContour()});
            high = std::max({high, t, C[i].GetEndIndexOfContour()});
        }
        thread_local LatestCoveringSpan held;
        held.Reset(low, high);
        for (size_t i = 0; i < C.size(); ++i) {
            int s = 0, t = 0;
            span(i, s, t);
            // Asked before line i is entered, so that it can find only lines before it and never
            // itself.
            holdsStart[i] = held.Latest(s);
            // Asking at t - 1 shifts the test from "sj up to tj" to "past sj up to tj": a line
            // from 10 to 20 holds an end at 20, as 19 lies in it, but not an end at 10.
            holdsEnd[i] = held.Latest(t - 1);
            held.Cover(C[i].GetStartIndexOfContour(), C[i].GetEndIndexOfContour(), static_cast<int>(i));
        }
    }
    for (int i = static_cast<int>(C.size()) - 1; i >= 1; --i) {
        int s = 0, t = 0;
        span(static_cast<size_t>(i), s, t);
        bool removed = false;
        const int j = std::max(holdsStart[static_cast<size_t>(i)], holdsEnd[static_cast<size_t>(i)]);
        if (j >= 0) {
            const int sj = C[static_cast<size_t>(j)].GetStartIndexOfContour();
            const int tj = C[static_cast<size_t>(j)].GetEndIndexOfContour();
            // With an earlier line from 10 to 20, a line from 15 to 30 is cut to 20 to 30, and one
            // from 12 to 18 is dropped.
            if (holdsStart[static_cast<size_t>(i)] == j) {
                if (t <= tj)
                    removed = true;
                else
                    s = tj;
            } else {
                // Here only the end is held: against 10 to 20, a line from 5 to 15 is cut to 5 to
                // 10.
                if (sj <= s)
                    removed = true;
                else
                    t = sj;
            }
        }
        if (removed) {
            C.erase(C.begin() + i);
            continue;
        }
        // Undoes the unwrapping, since s and t index the contour's points next.
        if (s >= n)
            s -= n;
        if (t >= n)
            t -= n;
        VT_ContourLine& line = C[static_cast<size_t>(i)];
        line.InitContourStrLine(P[static_cast<size_t>(s)], P[static_cast<size_t>(t)], s, t, n);
        RecalcConfidenceOfSingleLine(line, contours[static_cast<size_t>(c)]);
    }

    thread_local ContourLineEnds ends;
    ends.Reset(C, n);
    for (size_t i = 0; i < C.size();) {
        SupplementContourStrLineBeginEndPts(C[i], ends, contours, c, strictLength);
        if (C[i].startPoint == C[i].endPoint) {
            // The ends must leave the count before the line goes, or they would still block the
            // extension of lines near them.
            ends.Count(C[i], -1);
            C.erase(C.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }

    for (auto& line : C) {
        CalContourLineBlankPostionRelation(line);
        // A piece is start index, end index, length and contour id, in the order in which
        // RelcalcConfidence reads it. Merged lines collect the pieces of their parts.
        line.GetContourPieces().assign(
            1, {line.GetStartIndexOfContour(), line.GetEndIndexOfContour(), line.GetContourPixLength(), c});
        line.SetStartEndContourIds(c, c);
        // The farthest points were stored before the contour id was set on the line, so they get
        // the right contour here.
        line.SetFarthestPositive(line.GetFarthestPositiveIndex(), c);
        line.SetFarthestNegative(line.GetFarthestNegativeIndex(), c);
        out.push_back(std::move(line));
    }
}

// Moves each free end outwards by up to three contour points and returns whether either moved.
// Three filters follow one another: L points that do not turn back, K of these that step along the
// line's main direction, and M of these that stay close to the line. The start is done first, so
// the end is judged against the line as already extended.
bool VTLineImgRegion::SupplementContourStrLineBeginEndPts(VT_ContourLine& line, ContourLineEnds& ends,
                                                          std::vector<std::vector<VTPoint_<int>>>& contours,
                                                          int contour, bool)
{
    std::vector<VTPoint_<int>>& P = contours[static_cast<size_t>(contour)];
    const int n = static_cast<int>(P.size());
    if (n == 0)
        return false;
    bool changed = false;
    for (int side = 0; side < 2; ++side) {
        const int d = side == 0 ? -1 : 1;
        const int E = side == 0 ? line.GetStartIndexOfContour() : line.GetEndIndexOfContour();
        // An end beside another line's end is a corner already.
        if (ends.OtherEndNear(line, E))
            continue;

        VTPoint_<int> q[4];
        q[0] = P[static_cast<size_t>(E)];
        int L = 0;
        for (int j = 1; j <= 3; ++j) {
            const VTPoint_<int>& next = P[static_cast<size_t>(Wrap(E + j * d, n))];
            // The contour turns back on itself here, as at the tip of a one pixel wide spur; going
            // on would retrace points already passed.
            if (next == P[static_cast<size_t>(Wrap(E + (j - 2) * d, n))])
                break;
            q[j] = next;
            L = j;
        }
        const int ax = std::abs(line.endPoint.x - line.startPoint.x);
        const int ay = std::abs(line.endPoint.y - line.startPoint.y);
        int K = 0;
        for (int j = 0; j < L; ++j) {
            const int sx = std::abs(q[j + 1].x - q[j].x), sy = std::abs(q[j + 1].y - q[j].y);
            const bool along = ax == ay || sx == sy || (sy < sx && ax >= ay) || (sx < sy && ax < ay);
            if (!along)
                break;
            K = j + 1;
        }
        // The deviation, cut to whole pixels, may grow by one per point at most: 0, 1, 2 passes in
        // full, 0, 2 stops after the first point, and a first point at 1 is refused at once.
        int allowance = -1;
        int M = 0;
        for (int j = 0; j < K; ++j) {
            const VTPoint_<int>& p = q[j + 1];
            // A line shrunk to a point has no direction to deviate from.
            bool measured = false;
            const float onLine = ax < ay ? line.CalcX(p.y, measured) : line.CalcY(p.x, measured);
            const int dev = measured ? static_cast<int>(std::fabs((ax < ay ? p.x : p.y) - onLine)) : 0;
            if (dev > allowance) {
                ++allowance;
                if (dev > allowance)
                    break;
            }
            M = j + 1;
        }
        if (M > 0) {
            int e0 = line.GetStartIndexOfContour(), e1 = line.GetEndIndexOfContour();
            if (side == 0)
                e0 = Wrap(e0 - M, n);
            else
                e1 = Wrap(e1 + M, n);
            // The old ends are taken out of the count before the line changes and the new ones put
            // in after, so that the count matches the lines as they stand.
            ends.Count(line, -1);
            line.InitContourStrLine(P[static_cast<size_t>(e0)], P[static_cast<size_t>(e1)], e0, e1, n);
            ends.Count(line, 1);
            RecalcConfidenceOfSingleLine(line, P);
            changed = true;
        }
    }
    return changed;
}

// Codes the direction from start to end: 2 or 8 for dx above 0 or not, 128 or 32 for dy above 0 or
// not, and the sum of both when the line is near a diagonal. So dx 10, dy 3 gives 2, while dx 10,
// dy 5 gives 130, as 11 < 12. The code is never 0, which leaves 0 free to mark an absorbed line,
// and merging tests for a shared bit.
void VTLineImgRegion::CalContourLineBlankPostionRelation(VT_ContourLine& line)
{
    const int dx = line.endPoint.x - line.startPoint.x;
    const int dy = line.endPoint.y - line.startPoint.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    unsigned char code;
    if (ady < adx) {
        if (adx + 1 < 2 * ady + 2)
            code = dy < 0 ? (dx <= 0 ? 40 : 34) : (dx <= 0 ? 136 : 130);
        else
            code = dx <= 0 ? 8 : 2;
    } else {
        if (ady + 1 < 2 * adx + 2)
            code = dx < 0 ? (dy <= 0 ? 40 : 136) : (dy <= 0 ? 34 : 130);
        else
            code = dy <= 0 ? 32 : 128;
    }
    line.SetEdgePtDir(code);
}

// Measures how far the contour strays from the line, at sample points strictly between its two
// ends. An empty contour leaves the line as it was.
void RecalcConfidenceOfSingleLine(VT_ContourLine& line, std::vector<VTPoint_<int>>& contour)
{
    const int n = static_cast<int>(contour.size());
    if (n == 0)
        return;
    const int step = VT_ContourLine::SamplingStep(line.GetContourPixLength());
    const int s = line.GetStartIndexOfContour();
    int e = line.GetEndIndexOfContour();
    if (e < s)
        e += n;
    VT_ContourLine::DeviationAccumulator acc;
    for (int k = s + step; k < e; k += step) {
        // One subtraction is enough, because k stays below the unwrapped end, which is below 2n.
        const int idx = k >= n ? k - n : k;
        acc.Add(line.CalcDistanceToPoint(contour[static_cast<size_t>(idx)]), idx, 0);
    }
    acc.Store(line, true);
    // The samples went in with contour 0, so the ids held by the line replace it.
    line.SetFarthestPositive(line.GetFarthestPositiveIndex(), line.GetStartContourId());
    line.SetFarthestNegative(line.GetFarthestNegativeIndex(), line.GetEndContourId());
}

}  // namespace veltrosan
