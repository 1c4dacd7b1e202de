// DataBar rules of the bound detection: sides fitted to the finder patterns,
// stacked rows kept inside, and sides stretched for a better fit.

#include <algorithm>
#include <cmath>

#include "ostrune/VTLog.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

// The format must hold sixteen integer fields: start x, start y, end x and end y for sides 0 to 3
// in turn.
void logEdges(const char* format, const VT_LineSegmentEnhanced* e)
{
    VTLog::m_instance.WriteTextLog(9, format, e[0].startPoint.x, e[0].startPoint.y, e[0].endPoint.x, e[0].endPoint.y,
                                   e[1].startPoint.x, e[1].startPoint.y, e[1].endPoint.x, e[1].endPoint.y,
                                   e[2].startPoint.x, e[2].startPoint.y, e[2].endPoint.x, e[2].endPoint.y,
                                   e[3].startPoint.x, e[3].startPoint.y, e[3].endPoint.x, e[3].endPoint.y);
}

}  // namespace

// Works in stages that build on each other: the end sides 1 and 3 are set by their distance from
// the finder patterns, then sides 0 and 2 are fitted again if an end moved, and last they are
// pushed out over rows left outside. prevEdges may be null; it only serves as a second starting
// point for the fit.
void CodeAreaBoundDetector::AdjustBoundsByDataBarFeature(const VT_LineSegmentEnhanced* prevEdges)
{
    // Made on first use and kept for later calls; it works on the same boundsInfo.
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    int status[2], dist[2];
    JudgeDatabarLeftRightBdStatus(codeArea, status, dist);
    const float m = codeArea->moduleSize;
    bool moved = false;
    if ((codeArea->sideFlags[1] || codeArea->sideFlags[3]) && m > 0.0f) {
        for (int k = 0; k < 2; ++k) {
            const int side = k == 0 ? 1 : 3;
            // status[0] and dist[0] belong to side 1, status[1] and dist[1] to side 3. The target
            // is 20 modules: with modules of 3 pixels, status 1 at 45 moves the side 15 outward
            // and status 2 at 70 moves it 10 inward. Status 3 confirms a side within 5 pixels of
            // the target without moving it.
            const float d = static_cast<float>(dist[k]);
            if (status[k] == 1) {
                codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), VQETD_OUTWARD,
                                        static_cast<int>(20 * m - d));
                codeArea->boundStates[side] = BCS_CONFIRMED;
                moved = true;
            } else if (status[k] == 2) {
                codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), VQETD_INWARD,
                                        static_cast<int>(d - 20 * m));
                codeArea->boundStates[side] = BCS_CONFIRMED;
                moved = true;
            } else if (status[k] == 3 && std::fabs(d - 20 * m) < 5.0f) {
                codeArea->boundStates[side] = BCS_CONFIRMED;
            }
        }
    }
    // These are the zone's own edges, so each assignment changes the zone. RecalcQuad has to
    // follow before other code relies on the quad as a whole.
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    if (moved) {
        RecalcQuad();
        for (int j = 0; j <= 2; j += 2) {
            VT_LineSegmentEnhanced result[2];
            int conf[2] = {0, 0}, score[2] = {0, 0};
            // Without the previous round's edges there is nothing for the
            // second trial to start from: trial 0 stands.
            const int trials = prevEdges ? 2 : 1;
            for (int t = 0; t < trials; ++t) {
                VT_LineSegmentEnhanced out;
                VT_LS_Point_Alignment alignment = LSPA_MIDDLE_POINT;
                bool cutEnd = false;
                FindActualDatabarBoundLineRange(edges[j], edges[(j + 2) % 4], out, alignment, cutEnd, true);
                smallStepAdjuster->AdjustTargetBoundSmallStep(out, j, 1, -1, -1, -1);
                result[t] = edges[j];
                conf[t] = smallStepAdjuster->JudgeBoundConf(j, &score[t]);
                // The result of trial 0 is saved by now, so the side can be set back to the
                // previous round's edge for trial 1.
                if (t == 0 && prevEdges) {
                    edges[j] = prevEdges[j];
                    RecalcQuad();
                }
            }
            // Trial 0 wins only when it is confident and trial 1 is either not confident or scores
            // lower. With both confident, 70 against 60 keeps trial 0, while 70 against 70 takes
            // trial 1, as does a pair without confidence.
            if (trials == 1 || (conf[0] == 1 && (conf[1] != 1 || score[1] < score[0])))
                edges[j] = result[0];
            else
                edges[j] = result[1];
            // The chosen side must be in the quad before the opposite one is fitted, because that
            // fit takes this side as an argument.
            RecalcQuad();
        }
    }
    const DataBarInfo& bar = codeArea->dataBarInfo;
    if ((bar.upperRowFound || bar.lowerRowFound) && m > 0.0f) {
        bool shifted = false;
        for (int j = 0; j <= 2; j += 2) {
            const bool present = j == 0 ? bar.upperRowFound : bar.lowerRowFound;
            if (!present)
                continue;
            const DataBarFindPattern& row = j == 0 ? bar.upperRowPattern : bar.lowerRowPattern;
            const VTPoint_<int> middle((row.startPoint.x + row.endPoint.x) / 2, (row.startPoint.y + row.endPoint.y) / 2);
            const int d = static_cast<int>(std::fabs(edges[j].CalcDistanceToPoint(middle)));
            if (edges[j].CalcPointPositionStatus(middle, 1) == 3 && d > static_cast<int>(2 * m)) {
                edges[j].TranslateBasedOnDirection(LSTD_LEFT_NORMAL, d);
                shifted = true;
            }
        }
        if (shifted)
            RecalcQuad();
    }
    if (bar.isStacked && bar.rowCount > 1 && m > 0.0f)
        CoverStackedDataBarRows(edges, m);
}

// The side fits above may have cut off rows narrower than the zone's widest
// row: every finder row the classifier chained to the symbol stays inside,
// with half a row pitch beyond its finder line, which may lie anywhere in it.
void CodeAreaBoundDetector::CoverStackedDataBarRows(VT_LineSegmentEnhanced* edges, float m)
{
    const DataBarInfo& bar = codeArea->dataBarInfo;
    // The row count is held to the size of the pattern table, as it bounds the loops below.
    const int rows = std::min<int>(bar.rowCount, DataBarRows::kCount);
    // Outward distance beyond edge j of each row's finder line middle.
    auto beyond = [&](int j, const DataBarFindPattern& p) {
        const VTPoint_<int> middle((p.startPoint.x + p.endPoint.x) / 2, (p.startPoint.y + p.endPoint.y) / 2);
        const float d = std::fabs(edges[j].CalcDistanceToPoint(middle));
        return edges[j].CalcPointPositionStatus(middle, 1) == 3 ? d : -d;
    };
    // Rows without patterns are skipped. If none or just one has any, highest does not exceed
    // lowest and the pitch stays 0.
    float lowest = 1e9f, highest = -1e9f;
    for (int r = 0; r < rows; ++r)
        if (bar.rowPatterns[r].count > 0) {
            const float d = beyond(0, bar.rowPatterns[r].patterns[0]);
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    // Three rows at 5, -20 and -45 from side 0 span 50, which gives a pitch of 25. With modules of
    // 3 pixels the margin is then 12, the whole part of half the pitch; without a pitch it would
    // be 6.
    const float pitch = rows > 1 && highest > lowest ? (highest - lowest) / static_cast<float>(rows - 1) : 0.0f;
    const int margin = static_cast<int>(std::max(2.0f * m, 0.5f * pitch));
    bool shifted = false;
    for (int j = 0; j <= 2; j += 2) {
        // Starting at 0 means that rows inside the edge can never pull it inward.
        float farthest = 0.0f;
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < bar.rowPatterns[r].count && k < 11; ++k)
                farthest = std::max(farthest, beyond(j, bar.rowPatterns[r].patterns[k]));
        // A finder line a module past the edge is in a row the edge cut off.
        if (farthest >= m) {
            edges[j].TranslateBasedOnDirection(LSTD_LEFT_NORMAL, static_cast<int>(farthest) + margin);
            shifted = true;
        }
    }
    if (shifted)
        RecalcQuad();
}

// Gives the sides new ranges to search along and reports in stretched which ones changed; the
// return value is true in every case. RecalcQuad is not called here, so the ends of neighbouring
// sides need not meet afterwards.
bool CodeAreaBoundDetector::StretchBdForBetterAdjust_DataBar(bool stretched[4])
{
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "Before StretchBdForBetterAdjust_DataBar %s",
                                       codeArea->toString().c_str());
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    // The sides as they were are needed below to measure how far each end moved.
    VT_LineSegmentEnhanced kept[4];
    std::copy(edges, edges + 4, kept);
    std::fill(stretched, stretched + 4, false);
    for (int i = 0; i < 4; ++i) {
        // Once side 1 is stretched, side 3 gets no search of its own; the loop below shortens it
        // to match.
        if (i == 3 && stretched[1])
            continue;
        VT_LineSegmentEnhanced out;
        VT_LS_Point_Alignment alignment = LSPA_MIDDLE_POINT;
        bool cutEnd = false;
        stretched[i] = FindActualDatabarBoundLineRange(edges[i], edges[(i + 2) % 4], out, alignment, cutEnd, i % 2 == 0);
        edges[i] = out;
    }
    for (int s = 1; s <= 3; s += 2) {
        if (!stretched[s])
            continue;
        const int o = (s + 2) % 4;
        const float startMoved = std::hypot(static_cast<float>(edges[s].startPoint.x - kept[s].startPoint.x),
                                            static_cast<float>(edges[s].startPoint.y - kept[s].startPoint.y));
        const float endMoved = std::hypot(static_cast<float>(edges[s].endPoint.x - kept[s].endPoint.x),
                                          static_cast<float>(edges[s].endPoint.y - kept[s].endPoint.y));
        // The opposite side is shortened by the same pixels if enough of it remains. From 60
        // pixels, moves of 20 and 10 leave 30, above the least of 6; from 30 pixels, moves of 20
        // and 9 leave 1, under the least of 3, so it stays as it is.
        const float len = edges[o].GetRealLength();
        // The opposite side runs the other way: its end faces this start.
        if (len - startMoved - endMoved >= std::max(3.0f, 0.1f * len)) {
            if (startMoved > 0.0f)
                edges[o].StretchLength(LSPA_END_POINT, -startMoved, LSLTM_PIXELS);
            if (endMoved > 0.0f)
                edges[o].StretchLength(LSPA_START_POINT, -endMoved, LSLTM_PIXELS);
            stretched[o] = true;
        }
        // Only the first stretched end side is mirrored. Going on would take the side just
        // shortened as stretched and shorten the first one in return.
        break;
    }
    logEdges("After StretchBdForBetterAdjust_DataBar (%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)", edges);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
