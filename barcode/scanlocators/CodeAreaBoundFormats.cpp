// Format rules of the bound detection: where a symbology has a recognisable
// structure (linear halves, DataBar finder patterns, DataMatrix dashes,
// MaxiCode bullseye, QR finder patterns) it places the sides better.

#include <algorithm>
#include <cmath>

#include "api/BarcodeModes.h"
#include "classification/DataMatrixClassifier.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

bool inImage(const VTPoint_<int>& p, int w, int h)
{
    return p.x >= 0 && p.y >= 0 && p.x < w && p.y < h;
}

void logEdges(const char* format, const VT_LineSegmentEnhanced* e)
{
    VTLog::m_instance.WriteTextLog(9, format, e[0].startPoint.x, e[0].startPoint.y, e[0].endPoint.x, e[0].endPoint.y,
                                   e[1].startPoint.x, e[1].startPoint.y, e[1].endPoint.x, e[1].endPoint.y,
                                   e[2].startPoint.x, e[2].startPoint.y, e[2].endPoint.x, e[2].endPoint.y,
                                   e[3].startPoint.x, e[3].startPoint.y, e[3].endPoint.x, e[3].endPoint.y);
}

}  // namespace

void CodeAreaBoundDetector::AdjustInitBounds_1D()
{
    const int mode = codeArea->locationMode;
    if ((mode != LM_CONNECTED_BLOCKS && mode != LM_LINES) || !(Formats() & LBF_ONED))
        return;
    const int a = static_cast<int>(codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength());
    if (a > 15) {
        codeArea->TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, a >> 4);
        codeArea->TranslateEdge(VQEI_EDGE_2, VQETD_INWARD, a >> 4);
    }
}

void CodeAreaBoundDetector::CalcSingleSmallStepAmount()
{
    const int f = Formats();
    const float m = codeArea->moduleSize;
    if (f == LBF_MAXICODE) {
        const int step = std::max(2, static_cast<int>(0.5f * m + 0.5f));
        std::fill(smallStepAmount, smallStepAmount + 4, step);
        std::fill(maxStepAmount, maxStepAmount + 4, step);
        return;
    }
    CalcSingleSmallStepAmount_Common();
    if (IsSimilarQRBarcodeFormat(codeArea->formatContainer)) {
        const int valid = codeArea->GetValidQRPatternNumber();
        bool fixedSide[4] = {false, false, false, false};
        if (valid == 3)
            std::fill(fixedSide, fixedSide + 4, true);
        else if (f == LBF_MICRO_QR && valid == 1)
            fixedSide[0] = fixedSide[3] = true;
        for (int k = 0; k < 4; ++k) {
            if (fixedSide[k])
                smallStepAmount[k] = 2;
            else if (m > 0.0f)
                smallStepAmount[k] = static_cast<int>(1.3f * m);
            maxStepAmount[k] = smallStepAmount[k];
        }
    } else if (f == LBF_AZTEC && m > 0.0f) {
        std::fill(smallStepAmount, smallStepAmount + 4, static_cast<int>(1.3f * m));
        std::copy(smallStepAmount, smallStepAmount + 4, maxStepAmount);
    } else if (IsSimilar1DBarcodeFormat(codeArea->formatContainer)) {
        int ceiling = static_cast<int>(std::ceil(m));
        if (m <= 0.0f) {
            const int across[2] = {1, 3};
            ceiling = std::max(1, static_cast<int>(std::ceil(CalcSimilar1DModuleSize(across, nullptr))));
        }
        maxStepAmount[1] = std::max(maxStepAmount[1], ceiling);
        maxStepAmount[3] = std::max(maxStepAmount[3], ceiling);
    }
}

bool CodeAreaBoundDetector::IfNeedStopSmallStepIter(const int prevConf[4])
{
    const int f = Formats();
    if (f == LBF_QR_CODE && codeArea->GetValidQRPatternNumber() == 3)
        return true;
    if (f == LBF_MAXICODE) {
        if (smallStepIter >= 3)
            return true;
        return std::all_of(codeArea->boundStates, codeArea->boundStates + 4,
                           [](int c) { return c == BCS_CONFIRMED; });
    }
    return IfNeedStopSmallStepIter_Common(prevConf);
}

void CodeAreaBoundDetector::AdjustBoundsByFormatFeature(int side)
{
    if (Formats() == LBF_DATAMATRIX)
        AdjustBoundsByFormatFeature_DM(side);
}

void CodeAreaBoundDetector::AdjustBoundsByFormatFeature_DM(int side)
{
    const int mode = codeArea->locationMode;
    if (mode != LM_LINES && mode != LM_CONNECTED_BLOCKS)
        return;
    if (side >= 2) {
        smallStepAmount[side] = 1;
        return;
    }
    if (codeArea->boundStates[side] == BCS_CONFIRMED)
        return;
    float longest = 0.0f;
    for (int k = 0; k < 4; ++k)
        longest = std::max(longest, codeArea->GetEdge(k).GetRealLength());
    const int o = static_cast<int>(codeArea->GetEdge(side == 0 ? 3 : 2).GetRealLength());
    const int a = side == 0 ? avgHeight : avgWidth;
    const int limit = static_cast<int>(1.4f * longest) - o;
    const int step = std::max(1, static_cast<int>(0.1f * static_cast<float>(a)) >> 2);
    const int top = smallStepsDone ? std::min(limit, 0) : limit;
    float negativeSum = 0.0f, acceptedSum = 0.0f, threshold = -1.0f;
    int negativeCount = 0, acceptedCount = 0, remembered = 0;
    for (int offset = -4 * step; offset <= top; offset += step) {
        VT_LineSegment moved;
        codeArea->GetTranslatedEdge(static_cast<VT_Quad_Edge_Index>(side),
                                    offset >= 0 ? VQETD_OUTWARD : VQETD_INWARD, std::abs(offset), moved);
        if (!inImage(moved.startPoint, imageWidth, imageHeight) || !inImage(moved.endPoint, imageWidth, imageHeight))
            continue;
        VT_BinaryImageProbeLine probe(VT_BinaryImageProbeLine::ParameterObject(binImage, moved), 0);
        const auto& runs = probe.GetSegmentInfoVector();
        if (runs.size() <= 1)
            break;
        if (offset >= 0 && threshold < 0.0f)
            threshold = negativeCount > 0 ? 0.5f * negativeSum / static_cast<float>(negativeCount) : 0.0f;
        float moduleSize = -1.0f;
        int coverage = 0, score = 0;
        const auto judged = DataMatrixClassifier::JudgeSegmentBorder(
            &runs, probe.GetFirstSegmentColor() == VBC_WHITE, probe.GetPixelLength(), moduleSize, coverage, score);
        moduleSize = DataMatrixClassifier::ModuleAlongLine(probe, moduleSize);
        if (offset < 0 && moduleSize > 0.0f) {
            negativeSum += moduleSize;
            ++negativeCount;
        }
        const bool accepted =
            judged == BORDER_DASHED &&
            (offset < 0 || moduleSize > threshold ||
             codeArea->GetEdge(0).GetRealLength() * 1.4f < codeArea->GetEdge(1).GetRealLength());
        if (!accepted)
            continue;
        acceptedSum += moduleSize;
        ++acceptedCount;
        if (score > 74)
            remembered = offset;
        if (score > 85)
            break;
    }
    if (remembered != 0) {
        codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), remembered > 0 ? VQETD_OUTWARD : VQETD_INWARD,
                                std::abs(remembered));
        smallStepAmount[side] = 1;
    }
    if (acceptedCount > 0)
        codeArea->moduleSize = acceptedSum / static_cast<float>(acceptedCount);
}

void CodeAreaBoundDetector::AdjustBoundsByBarcodeFormatFeature(const VT_LineSegmentEnhanced* prevEdges)
{
    const int f = Formats();
    if (f != LBF_GS1_DATABAR && f != LBF_QR_CODE)
        return;
    FunctionLogScope scope(1, "AdjustBoundsByBarcodeFormatFeature");
    if (f == LBF_GS1_DATABAR)
        AdjustBoundsByDataBarFeature(prevEdges);
    else
        AdjustBoundsForCompleteCode_QR();
}

void CodeAreaBoundDetector::AdjustBoundsByDataBarFeature(const VT_LineSegmentEnhanced* prevEdges)
{
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    int status[2], dist[2];
    JudgeDatabarLeftRightBdStatus(codeArea, status, dist);
    const float m = codeArea->moduleSize;
    bool moved = false;
    if ((codeArea->sideFlags[1] || codeArea->sideFlags[3]) && m > 0.0f) {
        for (int k = 0; k < 2; ++k) {
            const int side = k == 0 ? 1 : 3;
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
                if (t == 0 && prevEdges) {
                    edges[j] = prevEdges[j];
                    RecalcQuad();
                }
            }
            if (trials == 1 || (conf[0] == 1 && (conf[1] != 1 || score[1] < score[0])))
                edges[j] = result[0];
            else
                edges[j] = result[1];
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
    const int rows = std::min<int>(bar.rowCount, DataBarRows::kCount);
    // Outward distance beyond edge j of each row's finder line middle.
    auto beyond = [&](int j, const DataBarFindPattern& p) {
        const VTPoint_<int> middle((p.startPoint.x + p.endPoint.x) / 2, (p.startPoint.y + p.endPoint.y) / 2);
        const float d = std::fabs(edges[j].CalcDistanceToPoint(middle));
        return edges[j].CalcPointPositionStatus(middle, 1) == 3 ? d : -d;
    };
    float lowest = 1e9f, highest = -1e9f;
    for (int r = 0; r < rows; ++r)
        if (bar.rowPatterns[r].count > 0) {
            const float d = beyond(0, bar.rowPatterns[r].patterns[0]);
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    const float pitch = rows > 1 && highest > lowest ? (highest - lowest) / static_cast<float>(rows - 1) : 0.0f;
    const int margin = static_cast<int>(std::max(2.0f * m, 0.5f * pitch));
    bool shifted = false;
    for (int j = 0; j <= 2; j += 2) {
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

void CodeAreaBoundDetector::AdjustBoundsForCompleteCode_QR()
{
    const QRLocationPattern* qr = codeArea->qrFinderPatterns;
    int strong = 0, missing = -1;
    for (int i = 0; i < 4; ++i) {
        if (qr[i].score > 50)
            ++strong;
        if (qr[i].score < 1)
            missing = i;
    }
    if (strong < 3 || missing < 0)
        return;
    auto corner = [&](int i, int k) { return qr[i].vertices[(qr[i].innerVertexIndex + k) % 4]; };
    const int next = (missing + 1) % 4, prev = (missing + 3) % 4;
    VTPoint_<int> outer[4];
    for (int i = 0; i < 4; ++i)
        outer[i] = i == missing ? VTPoint_<int>() : corner(i, 2);
    const VT_LineSegmentEnhanced a(corner(next, 2), corner(next, 1));
    const VT_LineSegmentEnhanced b(corner(prev, 2), corner(prev, 3));
    VTPoint_<int> meet;
    if (!a.CalcIntersectionOfTwoLines(b, meet, imageWidth, imageHeight, 0.1f))
        return;
    outer[missing] = meet;
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    for (int side = 1; side <= 2; ++side) {
        VT_LineSegmentEnhanced line(outer[side], outer[(side + 1) % 4]);
        smallStepAdjuster->ChooseBestBdForCompleteQR(side, &line);
    }
    RecalcQuad();
}

bool CodeAreaBoundDetector::ShouldTurnMaxicode(int bestAngle, float best, float smallest, float first)
{
    if (bestAngle < 11 || bestAngle > 79 || best - smallest <= 0.3f || best <= 1.2f)
        return false;
    return first > 1.1f ? best - first > 0.45f : best - first > 0.3f;
}

void CodeAreaBoundDetector::AdjustInitBounds_Maxicode()
{
    const int w = static_cast<int>(codeArea->GetEdge(0).GetRealLength() + codeArea->GetEdge(2).GetRealLength()) >> 1;
    const int h = static_cast<int>(codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength()) >> 1;
    const MaxiCodeInfo& maxi = codeArea->maxiCodeInfo;
    int sizeX = w, sizeY = h;
    if (maxi.value1 >= 1 && maxi.value2 >= 1) {
        const int larger = std::max(maxi.value1, maxi.value2), smaller = std::min(maxi.value1, maxi.value2);
        sizeX = w >= h ? larger : smaller;
        sizeY = w >= h ? smaller : larger;
    } else if (maxi.size > 0.0f) {
        sizeX = sizeY = static_cast<int>(2 * maxi.size);
    }
    for (int side = 0; side < 4; ++side) {
        const int size = side % 2 == 1 ? sizeX : sizeY;
        const int move = static_cast<int>(0.85f * static_cast<float>(size) + 0.5f);
        if (move > 0)
            codeArea->TranslateEdge(static_cast<VT_Quad_Edge_Index>(side), VQETD_OUTWARD, move);
    }
    RecalcQuad();
    for (int k = 0; k < 4; ++k) {
        if (!inImage(codeArea->GetVertex(k), imageWidth, imageHeight))
            return;
    }
    const VTPoint_<int> centre = codeArea->GetCentralPoint();
    VT_LineSegmentEnhanced turned[4];
    std::copy(codeArea->GetEdges(), codeArea->GetEdges() + 4, turned);
    float best = -1.0f, smallest = 4.0f, first = -1.0f;
    int bestAngle = 0;
    for (int angle = 0; angle <= 90; angle += 5) {
        if (angle > 0) {
            for (VT_LineSegmentEnhanced& e : turned)
                e.Rotate(centre, 5);
        }
        float sum = 0.0f;
        bool left = false;
        for (int k = 0; k < 4 && !left; ++k) {
            const VT_LineSegmentEnhanced& e = turned[k];
            if (!inImage(e.startPoint, imageWidth, imageHeight) || !inImage(e.endPoint, imageWidth, imageHeight)) {
                left = true;
                break;
            }
            const int size = k % 2 == 1 ? sizeX : sizeY;
            const int d = std::max(1, size >> 4);
            VT_LineSegmentEnhanced head = e, tail = e;
            head.StretchLength(LSPA_END_POINT, -0.66f, LSLTM_RATIO);
            tail.StretchLength(LSPA_START_POINT, -0.66f, LSLTM_RATIO);
            sum += 0.5f * (CalcLineBlackWhiteRatio(binImage, head, 255, true, d, nullptr) +
                           CalcLineBlackWhiteRatio(binImage, tail, 255, true, d, nullptr));
        }
        if (left)
            break;
        if (angle == 0)
            first = sum;
        if (sum > best) {
            best = sum;
            bestAngle = angle;
        }
        smallest = std::min(smallest, sum);
        if (first > 1.5f || sum >= 2.0f)
            break;
    }
    if (ShouldTurnMaxicode(bestAngle, best, smallest, first)) {
        for (int k = 0; k < 4; ++k)
            codeArea->GetEdges()[k].Rotate(centre, bestAngle);
        RecalcQuad();
    }
    boundsInfo->CalcSearchDirs();
}

void CodeAreaBoundDetector::AdjustBoundsByBarcodeFormatFeature_1D()
{
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    if (codeArea->boundStates[1] == BCS_CONFIRMED && codeArea->boundStates[3] == BCS_CONFIRMED)
        return;
    const int h = static_cast<int>((codeArea->GetEdge(1).GetRealLength() + codeArea->GetEdge(3).GetRealLength()) / 2);
    if (static_cast<float>(h) / std::max(1.0f, codeArea->moduleSize) < 20.0f)
        return;
    const int cut = static_cast<int>(h * 0.5);
    KJQ_CodeArea halves[2] = {*codeArea, *codeArea};
    halves[0].TranslateEdge(VQEI_EDGE_0, VQETD_INWARD, cut);  // lower half
    halves[1].TranslateEdge(VQEI_EDGE_2, VQETD_INWARD, cut);  // upper half
    // Moving an edge leaves the corners where they were.
    for (KJQ_CodeArea& half : halves)
        half.CalcIntersectionsOfEdges();
    int scores[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        KJQ_CodeArea probe(imageWidth, imageHeight);
        probe.SetVertices(halves[k].GetVertices());
        probe.formatContainer.locatedType = LBF_ONED;
        probe.locationMode = codeArea->locationMode;
        BarcodeFormatClassifier half(image, &probe, formatMask, taskSetting, CurrentClassifierFactory());
        half.Classify(allowedFormats);
        scores[k] = probe.formatContainer.locatedType == LBF_ONED ? probe.formatContainer.GetFormatScore(LBF_ONED) : 0;
    }
    if (std::abs(scores[0] - scores[1]) <= 10)
        return;
    const KJQ_CodeArea& better = halves[scores[0] > scores[1] ? 0 : 1];
    VT_LineSegmentEnhanced kept[4];
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    std::copy(edges, edges + 4, kept);
    codeArea->SetVertices(better.GetVertices());
    const VTPoint_<int> m0 = better.GetEdge(0).CalcMiddlePointCoord(), m2 = better.GetEdge(2).CalcMiddlePointCoord();
    const int d = MathUtils::round(std::hypot(static_cast<float>(m0.x - m2.x), static_cast<float>(m0.y - m2.y)));
    bool changed = false;
    for (int s = 1; s <= 3; s += 2) {
        const int o = (s + 2) % 4;
        VT_LineSegmentEnhanced cand[2];
        int score[2] = {-1, -1};
        edges[s] = better.GetEdge(s);
        smallStepAdjuster->AdjustTargetBound(s, smallStepAmount[s], -1);
        cand[0] = edges[s];
        score[0] = codeArea->boundStates[4 + s];
        if (codeArea->boundStates[o] == BCS_CONFIRMED) {
            VT_LineSegmentEnhanced across = better.GetEdge(o);
            across.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, d);
            across.SwapVertices();
            edges[s] = across;
            smallStepAdjuster->AdjustTargetBound(s, smallStepAmount[s], -1);
            cand[1] = edges[s];
            score[1] = codeArea->boundStates[4 + s];
        }
        const int pick = score[1] > score[0] ? 1 : 0;
        if (score[pick] >= 165) {
            edges[s] = cand[pick];
            // Folded, so that sides either side of 0 degrees compare by their turn.
            changed = changed || cand[pick].CalcAngleBetweenLines(kept[s], VAD_180) > 1;
        } else {
            edges[s] = better.GetEdge(s);
        }
    }
    if (!changed)
        std::copy(kept, kept + 4, edges);
    RecalcQuad();
}

bool CodeAreaBoundDetector::FindActualDatabarBoundLineRange(const VT_LineSegmentEnhanced& line,
                                                            const VT_LineSegmentEnhanced& opposite,
                                                            VT_LineSegmentEnhanced& out,
                                                            VT_LS_Point_Alignment& alignment, bool& cutEnd,
                                                            bool longSide)
{
    out = line;
    const float length = line.GetRealLength();
    const int step0 = length >= 48.0f ? static_cast<int>(length + 0.5f) >> 4 : 3;
    const float lo = longSide ? 0.3f : 0.35f, hi = longSide ? 0.4f : 0.35f;
    const float m = std::max(1.0f, codeArea->moduleSize);
    const float shortest = (longSide ? 15.0f : 5.0f) * m;
    VT_LineSegmentEnhanced range = line;
    int lastDecision = -1;
    bool decided = false;
    for (int round = 0; round < 10; ++round) {
        VT_LineSegmentEnhanced A = range, B = range;
        A.StretchLength(LSPA_END_POINT, -0.5f, LSLTM_RATIO);  // keeps the start half
        B.StretchLength(LSPA_START_POINT, -0.5f, LSLTM_RATIO);
        if (A.GetRealLength() < shortest || B.GetRealLength() < shortest)
            break;
        int decision = -1;
        int shift = 0;  // of the long-side trial that decided
        if (longSide) {
            for (int trial = 0; trial < 2 && decision < 0; ++trial) {
                VT_LineSegmentEnhanced a = A, b = B;
                shift = trial == 0 ? step0 : -step0;
                a.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
                b.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
                if (a.GetRealLength() <= 4.0f || b.GetRealLength() <= 4.0f ||
                    !inImage(a.startPoint, imageWidth, imageHeight) || !inImage(a.endPoint, imageWidth, imageHeight) ||
                    !inImage(b.startPoint, imageWidth, imageHeight) || !inImage(b.endPoint, imageWidth, imageHeight))
                    return decided;
                float ha[2], hb[2];
                const float ra = CalcLineBlackWhiteRatio(binImage, a, 255, true, 1, ha);
                const float rb = CalcLineBlackWhiteRatio(binImage, b, 255, true, 1, hb);
                const bool evenA = std::max(ha[0], ha[1]) < 0.75f * (ha[0] + ha[1]);
                const bool evenB = std::max(hb[0], hb[1]) < 0.75f * (hb[0] + hb[1]);
                if ((ra < 0.05f && rb > 0.25f) || (ra < lo && rb > hi && !evenA)) {
                    decision = 0;
                } else if ((rb < 0.05f && ra > 0.25f) || (rb < lo && ra > hi && !evenB)) {
                    decision = 1;
                }
            }
        } else {
            VT_LineSegmentEnhanced reversed = opposite;
            reversed.SwapVertices();
            VT_LineSegmentEnhanced oa = reversed, ob = reversed;
            oa.StretchLength(LSPA_END_POINT, -0.5f, LSLTM_RATIO);
            ob.StretchLength(LSPA_START_POINT, -0.5f, LSLTM_RATIO);
            float r[2];
            const VT_LineSegmentEnhanced* halves[2] = {&A, &B};
            const VT_LineSegmentEnhanced* from[2] = {&oa, &ob};
            for (int k = 0; k < 2; ++k) {
                VT_LineSegmentEnhanced across(from[k]->CalcMiddlePointCoord(), halves[k]->CalcMiddlePointCoord());
                const float extra = 15.0f * m;
                if (across.GetRealLength() > 0.0f)
                    across.StretchLength(LSPA_END_POINT, extra, LSLTM_PIXELS);
                r[k] = CalcLineBlackWhiteRatio(binImage, across, 255, true, 1, nullptr);
            }
            if ((r[0] < 0.05f && r[1] > 0.25f) || (r[0] < lo && r[1] > hi))
                decision = 0;
            else if ((r[1] < 0.05f && r[0] > 0.25f) || (r[1] < lo && r[0] > hi))
                decision = 1;
        }
        if (decision < 0 || (lastDecision >= 0 && decision != lastDecision))
            break;
        const VTPoint_<int> middle = range.CalcMiddlePointCoord();
        if (decision == 0)
            out.SetVertices(middle, out.endPoint);
        else
            out.SetVertices(out.startPoint, middle);
        if (longSide)
            TrimCutEndToContent(out, decision == 0 ? range.startPoint : range.endPoint, decision == 0, shift);
        if (alignment == LSPA_MIDDLE_POINT)
            alignment = decision == 0 ? LSPA_START_POINT : LSPA_END_POINT;
        cutEnd = decision == 1;
        decided = true;
        lastDecision = decision;
        range = decision == 0 ? A : B;
    }
    return decided;
}

void CodeAreaBoundDetector::TrimCutEndToContent(VT_LineSegmentEnhanced& line, const VTPoint_<int>& far,
                                                bool startCut, int shift)
{
    // The content lies along the shifted position that decided: from the
    // kept end toward the far end of the empty half, the cut end goes to
    // where the last ink there ends.
    const VTPoint_<int> kept = startCut ? line.endPoint : line.startPoint;
    // Shifted in the side's own direction, then walked from the kept end.
    VT_LineSegmentEnhanced probe = startCut ? VT_LineSegmentEnhanced(far, kept) : VT_LineSegmentEnhanced(kept, far);
    probe.TranslateBasedOnDirection(shift > 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, std::abs(shift));
    if (startCut)
        probe.SwapVertices();
    if (!inImage(probe.startPoint, imageWidth, imageHeight) || !inImage(probe.endPoint, imageWidth, imageHeight))
        return;
    VT_LineSegmentEnhanced trimmed;
    FindActualBoundLine(trimmed, probe.startPoint, probe.endPoint);
    // Back onto the line: the trimmed end less the shift.
    const VTPoint_<int> end(trimmed.endPoint.x - (probe.startPoint.x - kept.x),
                            trimmed.endPoint.y - (probe.startPoint.y - kept.y));
    if (startCut)
        line.SetVertices(end, line.endPoint);
    else
        line.SetVertices(line.startPoint, end);
}

bool CodeAreaBoundDetector::StretchBdForBetterAdjust_DataBar(bool stretched[4])
{
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "Before StretchBdForBetterAdjust_DataBar %s",
                                       codeArea->toString().c_str());
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    VT_LineSegmentEnhanced kept[4];
    std::copy(edges, edges + 4, kept);
    std::fill(stretched, stretched + 4, false);
    for (int i = 0; i < 4; ++i) {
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
        const float len = edges[o].GetRealLength();
        // The opposite side runs the other way: its end faces this start.
        if (len - startMoved - endMoved >= std::max(3.0f, 0.1f * len)) {
            if (startMoved > 0.0f)
                edges[o].StretchLength(LSPA_END_POINT, -startMoved, LSLTM_PIXELS);
            if (endMoved > 0.0f)
                edges[o].StretchLength(LSPA_START_POINT, -endMoved, LSLTM_PIXELS);
            stretched[o] = true;
        }
        break;
    }
    logEdges("After StretchBdForBetterAdjust_DataBar (%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)", edges);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
