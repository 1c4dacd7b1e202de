// The large-step phase of the bound detection, the start lines proposed from
// neighbouring sides and the re-fitting of the quadrilateral after moves.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/BarcodeModes.h"
#include "ostrune/FunctionLogScope.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTLog.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace veltrosan {
namespace kjq {

namespace {

// GetNextExtendOp compares with <= before adding a round, so the count can end one above the
// limit: up to 10 rounds for DataBar and, from the starting 4, up to 5 for PDF417.
constexpr int kDataBarLoopLimit = 9;
constexpr int kPdf417LoopLimit = 4;

float distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

VTPoint_<int> minus(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>(a.x - b.x, a.y - b.y);
}

// The renumbering (0..3) that brings vertex shift of before first and lies
// nearest to now: a classification turns a zone so that its bars cross
// sides 1 and 3.
int renumberingOf(const VTPoint_<int>* before, const VTPoint_<int>* now)
{
    int best = 0;
    float nearest = 0.0f;
    // Each shift is scored by the summed distance between paired corners. If now holds the old
    // corners 1, 2, 3, 0, shift 1 sums to 0 and wins, and a std::rotate by 1 brings per-side
    // arrays into the same numbering. The strict comparison keeps the smaller shift on a tie, so a
    // zone that did not turn yields 0.
    for (int shift = 0; shift < 4; ++shift) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
            sum += distance(now[k], before[(k + shift) % 4]);
        if (shift == 0 || sum < nearest) {
            best = shift;
            nearest = sum;
        }
    }
    return best;
}

// Moves the end points that lie outside the image along the line onto its border.
void clampLine(VT_LineSegmentEnhanced& line, int width, int height)
{
    // Each end point is slid along the line through the other one. From (-10, 20) toward (30, 60),
    // onX(0) gets t = 0.75 and lands on (0, 30), so the slope is kept. A line parallel to the
    // border in question never meets it; the early returns then leave the point where it is and
    // avoid a division by zero.
    VTPoint_<int> p[2] = {line.startPoint, line.endPoint};
    for (int i = 0; i < 2; ++i) {
        const VTPoint_<int>& o = p[1 - i];
        auto onX = [&](int x) {
            if (p[i].x == o.x)
                return;
            const double t = static_cast<double>(x - o.x) / (p[i].x - o.x);
            p[i] = VTPoint_<int>(x, MathUtils::round(static_cast<float>(o.y + t * (p[i].y - o.y))));
        };
        auto onY = [&](int y) {
            if (p[i].y == o.y)
                return;
            const double t = static_cast<double>(y - o.y) / (p[i].y - o.y);
            p[i] = VTPoint_<int>(MathUtils::round(static_cast<float>(o.x + t * (p[i].x - o.x))), y);
        };
        if (p[i].x < 0)
            onX(0);
        if (p[i].y < 0)
            onY(0);
        if (p[i].x >= width)
            onX(width - 1);
        if (p[i].y >= height)
            onY(height - 1);
    }
    line.SetVertices(p[0], p[1]);
}

}  // namespace

// Appends start lines for the search of side s to candidateLines[s]. In the first two iterations
// that is just the current edge. Later, a side that is not yet confirmed gets lines derived from
// its confirmed opposite and neighbouring sides, and these replace the current edge. Lines
// proposed by earlier calls stay in front of firstNew and are not altered here.
void CodeAreaBoundDetector::AdjustBoundLineInitPosByNeighbourBdLines(int s)
{
    std::vector<VT_LineSegmentEnhanced>& lines = candidateLines[s];
    const size_t firstNew = lines.size();
    lines.push_back(codeArea->GetEdge(s));
    if (smallStepIter < 2)
        return;
    const int f = Formats();
    const VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    bool confirmed[4], patternSeen[4];
    for (int i = 0; i < 4; ++i) {
        confirmed[i] = codeArea->boundStates[i] == BCS_CONFIRMED;
        patternSeen[i] = f == LBF_QR_CODE && codeArea->qrFinderPatterns[i].moduleSize > 0.0f;
    }
    const int prev = (s + 3) % 4, next = (s + 1) % 4, o = (s + 2) % 4;
    // No other start is proposed for a confirmed side, for sides 2 and 3 of a DataMatrix, or for a
    // QR side with a finder pattern at both ends. The current edge remains its only new start
    // line.
    if (confirmed[s] || (f == LBF_DATAMATRIX && (s == 2 || s == 3)) || (patternSeen[s] && patternSeen[next]))
        return;
    const bool qrLike = IsSimilarQRBarcodeFormat(codeArea->formatContainer);
    const VT_LineSegmentEnhanced& e = edges[s];
    const VT_LineSegmentEnhanced& op = edges[o];
    bool added = false;

    if (confirmed[o]) {
        // The opposite edge, reversed and moved across by d.
        float dx = 0.0f, dy = 0.0f;
        int neighbour = -1;
        const int prefer[4] = {2, 3, 0, 1};
        // With both neighbours confirmed, the order prefers sides 2 and 3 to 0 and 1: side 0 is
        // guided by 3, side 1 by 2.
        for (int n : prefer) {
            if ((n == prev || n == next) && confirmed[n]) {
                neighbour = n;
                break;
            }
        }
        // The sides run head to tail round the zone, so op.endPoint and e.startPoint are the two
        // ends of side prev, and their difference is the way from the opposite edge to side s
        // along it. Side next joins the other two ends in the same manner.
        if (neighbour == prev) {
            const VTPoint_<int> v = minus(e.startPoint, op.endPoint);
            dx = static_cast<float>(v.x);
            dy = static_cast<float>(v.y);
        } else if (neighbour == next) {
            const VTPoint_<int> v = minus(e.endPoint, op.startPoint);
            dx = static_cast<float>(v.x);
            dy = static_cast<float>(v.y);
        } else {
            // Across the opposite edge, signed toward side s.
            const float odx = static_cast<float>(op.endPoint.x - op.startPoint.x);
            const float ody = static_cast<float>(op.endPoint.y - op.startPoint.y);
            const VTPoint_<int> toward = minus(e.CalcMiddlePointCoord(), op.CalcMiddlePointCoord());
            // Only the direction matters here, since the vector is scaled to L later. An upright
            // opposite edge is handled apart because the quotient below divides by odx.
            if (std::fabs(odx) <= 0.1f) {
                dx = toward.x >= 0 ? 1.0f : -1.0f;
                dy = 0.0f;
            } else {
                dx = static_cast<float>(static_cast<int>(std::fabs(ody) / std::fabs(odx)));
                dy = 1.0f;
                if (toward.y < 0)
                    dy = -1.0f;
                if (toward.x < 0)
                    dx = -dx;
            }
        }
        // L is the distance over which the opposite edge is copied, and a negative value means it
        // is not known yet. Most rules below fill it in only while it is negative; the last two QR
        // cases replace it regardless. If it stays negative and no whole vector was taken, no copy
        // is proposed.
        float L = -1.0f, m = 0.0f;
        bool unscaled = false;
        if (qrLike) {
            const QRLocationPattern* qr = codeArea->qrFinderPatterns;
            for (int c = 0; c < 4 && L < 0; ++c) {
                const int a = c, b = (c + 1) % 4;
                if (confirmed[c] && qr[a].moduleSize > 0 && qr[b].moduleSize > 0) {
                    const float size = 7.0f * (qr[a].moduleSize + qr[b].moduleSize);
                    L = 0.5f * (edges[c].GetRealLength() - size);
                }
            }
            if (L < 0 && qr[s].moduleSize > 0 && qr[next].moduleSize > 0) {
                const VTPoint_<int> ca(MathUtils::round(qr[s].centerX), MathUtils::round(qr[s].centerY));
                const VTPoint_<int> cb(MathUtils::round(qr[next].centerX), MathUtils::round(qr[next].centerY));
                L = 0.5f * (std::fabs(op.CalcDistanceToPoint(ca)) + std::fabs(op.CalcDistanceToPoint(cb)));
            }
        } else if (f == LBF_MAXICODE) {
            m = std::fabs(op.CalcDistanceToPoint(initBoundLines[s].CalcMiddlePointCoord()));
        }
        // Used when the two sides are clearly not parallel, by more than 10 degrees. The distance
        // becomes 80 percent of the mean gap between facing ends: gaps of 90 and 110 give 80. For
        // MaxiCode it is at least m, the distance to the side's initial line, which has no effect
        // outside this branch.
        if (L < 0 && std::abs(e.CalcAngleBetweenLines(op, VAD_180) % 180) > 10 &&
            codeArea->boundStates[4 + s] < 200)
            L = std::max(m, static_cast<float>(static_cast<int>(
                                0.8f * 0.5f * (distance(e.startPoint, op.endPoint) + distance(e.endPoint, op.startPoint)))));
        // A neighbour with finder patterns at both ends has a trustworthy length. If it is
        // confirmed too, its whole vector is taken unscaled; otherwise only its length goes into L
        // and the direction found above is kept.
        if (f == LBF_QR_CODE) {
            const QRLocationPattern* qr = codeArea->qrFinderPatterns;
            if (qr[s].moduleSize > 0 && qr[prev].moduleSize > 0 && confirmed[prev]) {
                const VTPoint_<int> v = minus(e.startPoint, op.endPoint);
                dx = static_cast<float>(v.x), dy = static_cast<float>(v.y);
                unscaled = true;
            } else if (qr[next].moduleSize > 0 && qr[o].moduleSize > 0 && confirmed[next]) {
                const VTPoint_<int> v = minus(e.endPoint, op.startPoint);
                dx = static_cast<float>(v.x), dy = static_cast<float>(v.y);
                unscaled = true;
            } else if (qr[s].moduleSize > 0 && qr[prev].moduleSize > 0) {
                L = distance(e.startPoint, op.endPoint);
            } else if (qr[next].moduleSize > 0 && qr[o].moduleSize > 0) {
                L = distance(e.endPoint, op.startPoint);
            }
        }
        const float norm = std::sqrt(dx * dx + dy * dy);
        // The norm is zero when the facing ends coincide, which leaves no direction to scale.
        if (norm > 0.0f && (unscaled || L > 0.0f)) {
            const float scale = unscaled ? 1.0f : L / norm;
            const VTPoint_<int> d(MathUtils::round(dx * scale), MathUtils::round(dy * scale));
            if (d.x != 0 || d.y != 0) {
                // The ends are swapped so that the copy runs the same way round the zone as side
                // s. An opposite edge from (100, 80) to (0, 80) moved by (0, -60) becomes (0, 20)
                // to (100, 20). A zero shift would only repeat the opposite edge, so it is left
                // out.
                lines.emplace_back(VTPoint_<int>(op.endPoint.x + d.x, op.endPoint.y + d.y),
                                   VTPoint_<int>(op.startPoint.x + d.x, op.startPoint.y + d.y));
                added = true;
            }
        }
    }

    if (f == LBF_MAXICODE || qrLike) {
        // A line square to each confirmed neighbour, through the middle of
        // the side's initial line.
        const VTPoint_<int> middle = initBoundLines[s].CalcMiddlePointCoord();
        int angles[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int n = k == 0 ? prev : next;
            angles[k] = edges[n].CalcAngle();
            if (!confirmed[n])
                continue;
            // Neighbours that run in exactly opposite directions lead to the same line twice:
            // angles 100 and 280 give 100 + 90 and 280 - 90, both 190, through the same middle
            // point.
            if (k == 1 && confirmed[prev] && std::abs(angles[0] - angles[1]) == 180)
                continue;
            const int length = MathUtils::round(edges[n].GetRealLength());
            const VTPoint_<int> from = k == 0 ? edges[n].endPoint : edges[n].startPoint;
            VT_LineSegmentEnhanced line(from, angles[k] + (k == 0 ? 90 : -90), length);
            line.TranslateToPoint(middle, LSPA_MIDDLE_POINT);
            lines.push_back(line);
            added = true;
        }
    }

    if (added) {
        // The current edge sits at firstNew and goes once a better founded line exists. Without
        // one it stays, so the side still has a start.
        lines.erase(lines.begin() + static_cast<long>(firstNew));
        for (size_t i = firstNew; i < lines.size(); ++i) {
            // The line is cut at the neighbouring sides by making it side s of a copied zone and
            // intersecting there. Working on the copy leaves the real zone's edges and corners
            // alone while several proposals are tried.
            KJQ_CodeArea copy(*codeArea);
            copy.GetEdges()[s] = lines[i];
            copy.CalcIntersectionsOfEdges();
            lines[i] = copy.GetEdge(s);
        }
    }
    CleanCandidateLines(s, firstNew);
}

// Brings the lines from index from onward inside the image and then drops repeats. Clamping comes
// first because it can make two different lines coincide.
void CodeAreaBoundDetector::CleanCandidateLines(int s, size_t from)
{
    std::vector<VT_LineSegmentEnhanced>& lines = candidateLines[s];
    for (size_t i = from; i < lines.size(); ++i)
        clampLine(lines[i], imageWidth, imageHeight);
    const float near = std::max(3.0f, codeArea->moduleSize);
    // A line counts as a repeat when both ends lie within one module, at least 3 pixels, of
    // another line's ends. The comparison covers earlier entries too, so a start already in the
    // list is not proposed again, but only new entries are erased. Of two equal new lines the
    // later one survives. After an erase the index stays, as the next line has moved into its
    // place.
    for (size_t i = from; i < lines.size();) {
        bool duplicate = false;
        for (size_t j = 0; j < lines.size() && !duplicate; ++j) {
            duplicate = j != i && distance(lines[i].startPoint, lines[j].startPoint) <= near &&
                        distance(lines[i].endPoint, lines[j].endPoint) <= near;
        }
        if (duplicate)
            lines.erase(lines.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Refits the quadrilateral after some sides moved, then looks again at sides whose extent changed
// through that. Such a side gets up to three candidates: the refitted line, a search around it by
// single pixels, and a search from the line where the iteration began. The best one is installed
// and its confidence stored in boundStates. Sides marked in skip are passed over; a null skip
// passes over none.
void CodeAreaBoundDetector::UpdateBdLinesPostionAndConfidence(const bool* skip)
{
    FunctionLogScope scope(1, "UpdateBdLinesPostionAndConfidence");
    VT_LineSegmentEnhanced old[4];
    VT_LineSegmentEnhanced* edges = codeArea->GetEdges();
    std::copy(edges, edges + 4, old);
    int oldConf[4];
    std::copy(codeArea->boundStates, codeArea->boundStates + 4, oldConf);
    RecalcQuad();
    const int f = Formats();
    const bool qrLike = IsSimilarQRBarcodeFormat(codeArea->formatContainer);
    const bool oneD = IsSimilar1DBarcodeFormat(codeArea->formatContainer);
    for (int i = 0; i < 4; ++i) {
        if (skip && skip[i])
            continue;
        const VT_LineSegmentEnhanced& was = old[i];
        // Read anew for each side, because installing a candidate for an earlier side refits the
        // quadrilateral and can shift this one's corners.
        const VT_LineSegmentEnhanced now = edges[i];
        const bool onX = std::abs(was.endPoint.x - was.startPoint.x) >= std::abs(was.endPoint.y - was.startPoint.y);
        auto coord = [onX](const VTPoint_<int>& p) { return onX ? p.x : p.y; };
        const int lo = std::min(coord(was.startPoint), coord(was.endPoint));
        const int hi = std::max(coord(was.startPoint), coord(was.endPoint));
        auto strictlyIn = [&](const VTPoint_<int>& p) { return coord(p) > lo && coord(p) < hi; };
        const VTPoint_<int> a = strictlyIn(now.startPoint) ? now.startPoint : was.startPoint;
        const VTPoint_<int> b = strictlyIn(now.endPoint) ? now.endPoint : was.endPoint;
        // Measures how much of the new side its old extent covers, along the longer axis. A side
        // that was 0 to 100 and is now 0 to 105 keeps 100, above 94.5, and its confidence stands.
        // Grown to 150 it still has 100, below 135, so it is judged again. A side that only shrank
        // passes.
        if (distance(a, b) >= 0.9f * now.GetRealLength())
            continue;

        // A candidate with confidence 1 and a score above T is taken at once and the later tries
        // are skipped. The format decides T and which of the two searches may run.
        int T = 9999;
        bool inPlace = false, fromStart = false;
        if (f == LBF_DATAMATRIX) {
            fromStart = i < 2;
        } else if (qrLike) {
            T = 180;
            inPlace = fromStart = true;
        } else if (f == LBF_GS1_DATABAR) {
            inPlace = fromStart = codeArea->locationMode == LM_STATISTICS || i == 0 || i == 2;
        } else if (oneD) {
            T = 180;
            inPlace = true;
        }
        VT_LineSegmentEnhanced cand[3];
        int conf[3] = {-1, -1, -1}, score[3] = {0, 0, 0};
        bool tried[3] = {true, false, false};
        cand[0] = now;
        conf[0] = smallStepAdjuster->JudgeBoundConf(i, &score[0]);
        int picked = conf[0] == 1 && score[0] > T ? 0 : -1;
        if (picked < 0 && inPlace) {
            VT_LineSegmentEnhanced line = now;
            smallStepAdjuster->AdjustTargetBoundSmallStep(line, i, 1, -1, 1, -1);
            // The search leaves its result in the zone itself, and JudgeBoundConf rates the side
            // as it stands there. Hence the result is copied out and judged before the refitted
            // line is put back for the next try.
            cand[1] = edges[i];
            conf[1] = smallStepAdjuster->JudgeBoundConf(i, &score[1]);
            tried[1] = true;
            edges[i] = now;
            if (conf[1] == 1 && score[1] > T)
                picked = 1;
        }
        if (picked < 0 && fromStart) {
            // All four edges are saved, not just this one, because RecalcQuad refits the whole
            // quadrilateral around the older line. Without restoring them, a rejected try would
            // leave its mark on the neighbours.
            const VT_LineSegmentEnhanced saved[4] = {edges[0], edges[1], edges[2], edges[3]};
            edges[i] = iterStartEdges[i];
            RecalcQuad();
            VT_LineSegmentEnhanced line = edges[i];
            smallStepAdjuster->AdjustTargetBoundSmallStep(line, i, smallStepAmount[i], -1, -1, -1);
            cand[2] = edges[i];
            conf[2] = smallStepAdjuster->JudgeBoundConf(i, &score[2]);
            tried[2] = true;
            std::copy(saved, saved + 4, edges);
            RecalcQuad();
            if (conf[2] == 1 && score[2] > T)
                picked = 2;
        }
        if (picked < 0) {
            // With no immediate winner, confidence 1 comes before 0 and 0 before 2, and the score
            // decides only within one confidence. Confidences 2 and 0 with scores 250 and 40
            // therefore pick the second. A score of 0 is never picked.
            const int confOrder[3] = {1, 0, 2};
            for (int c : confOrder) {
                int best = 0;
                for (int k = 0; k < 3; ++k) {
                    if (tried[k] && conf[k] == c && score[k] > best) {
                        best = score[k];
                        picked = k;
                    }
                }
                if (picked >= 0)
                    break;
            }
            VTLog::m_instance.WriteTextLog(9, "line %d, maxScoreId %d", i, picked);
        }
        if (picked < 0) {
            // A linear code's side 1 or 3 that was confirmed before is not moved to a weaker
            // candidate either: in both cases the refitted line stays and only its confidence is
            // renewed.
            codeArea->boundStates[i] = smallStepAdjuster->JudgeBoundConf(i, nullptr);
        } else if (oneD && conf[picked] != 1 && (i == 1 || i == 3) && oldConf[i] == BCS_CONFIRMED) {
            codeArea->boundStates[i] = smallStepAdjuster->JudgeBoundConf(i, nullptr);
        } else {
            edges[i] = cand[picked];
            RecalcQuad();
            codeArea->boundStates[i] = conf[picked];
        }
    }
}

// Runs rounds of extending, classifying and applying format rules until GetNextExtendOp ends them,
// nothing changes, or the round limit is reached. The limit can grow while the rounds run.
// Afterwards the sides are compared with those at the start, and the corners go back if any
// compared side got worse. DataMatrix zones are left out.
void CodeAreaBoundDetector::AdjustBoundsByLargeStep()
{
    if (!codeArea || Formats() == LBF_DATAMATRIX)
        return;
    FunctionLogScope scope(1, "AdjustBoundsByLargeStep");
    VTPoint_<int> kept[4];
    codeArea->GetVertices(kept, 4);
    BarcodeFormatClassifier local(image, codeArea, formatMask, taskSetting, CurrentClassifierFactory());
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    largeDisAdjuster = MakeRef<LargeDisExtendBdAdjuster>(boundsInfo, binImage);
    maxLargeStepIter = 4;
    noFormatCount = 0;
    largeStepFormats = codeArea->formatContainer;
    const int startFormats = Formats();
    std::vector<BdProbeLineWithNeighbour> before;
    for (int k = 0; k < 4; ++k)
        before.emplace_back(codeArea->GetEdge(k), searchDirs[k], 2, binImage, 1);

    for (int r = 0; r < maxLargeStepIter; ++r) {
        VT_LineSegmentEnhanced prevEdges[4];
        std::copy(codeArea->GetEdges(), codeArea->GetEdges() + 4, prevEdges);
        VTPoint_<int> roundStart[4];
        codeArea->GetVertices(roundStart, 4);
        largeDisAdjuster->ResetLargeDisExtend();
        std::fill(extended, extended + 4, false);
        largeDisAdjuster->CalcMaxInterval(r > 0);
        bool extendedAny = false;
        // Sides 1 and 3 are tried first in this mode, and sides 0 and 2 only if neither moved. The
        // extension steps are computed afresh before the second attempt.
        if (codeArea->locationMode == LM_STATISTICS) {
            largeDisAdjuster->CalcMaxExtendStep();
            extendedAny = AdjustBounds({1, 3}, {0, 2});
            if (!extendedAny) {
                largeDisAdjuster->CalcMaxExtendStep();
                extendedAny = AdjustBounds({0, 2}, {1, 3});
            }
        } else {
            largeDisAdjuster->CalcMaxExtendStep();
            const std::vector<int> need = largeDisAdjuster->GetNeedLargeDisExtendIndex();
            extendedAny = AdjustBounds(need, largeDisAdjuster->GetNotNeedLargeDisExtendIndex());
        }
        if (AllowLogging(5, kLogModeText))
            VTLog::m_instance.WriteTextLog(5, "iter %d, before ClassifyBarcodeFormat codeArea %s", r,
                                           codeArea->toString().c_str());
        if (!IsCodeAreaGeometryValid(codeArea)) {
            // Leaves the zone without a format, yet the comparison after the loop still runs and
            // may put the starting corners back.
            SetFormats(0);
            break;
        }
        largeStepFormats = codeArea->formatContainer;
        // A reference into largeStepFormats: formats added here are also seen by GetNextExtendOp
        // and come back when a round is undone. The additions keep PDF417 or DataBar in play if
        // the search started with it and an earlier classification narrowed it to a related
        // format.
        int& carried = largeStepFormats.locatedType;
        if (startFormats & LBF_PDF417) {
            if (carried == LBF_ONED && codeArea->oneDConfirmation == 1)
                carried = LBF_ONED | LBF_PDF417;
            if (carried & LBF_MICRO_PDF417)
                carried |= LBF_PDF417;
        }
        if ((startFormats & LBF_GS1_DATABAR) && (Formats() & LBF_ONED))
            carried |= LBF_GS1_DATABAR;
        VTPoint_<int> unclassified[4];
        codeArea->GetVertices(unclassified, 4);
        ClassifyBarcodeFormat();
        VTPoint_<int> classified[4];
        codeArea->GetVertices(classified, 4);
        // The previous round's sides, and those the search started from,
        // follow a renumbering.
        if (const int shift = renumberingOf(unclassified, classified)) {
            std::rotate(prevEdges, prevEdges + shift, prevEdges + 4);
            std::rotate(kept, kept + shift, kept + 4);
            std::rotate(roundStart, roundStart + shift, roundStart + 4);
            // The final comparison pairs before[k] with side k, so the probes must take on the new
            // numbering as well.
            std::rotate(before.begin(), before.begin() + shift, before.end());
        }
        AdjustBoundsByBarcodeFormatFeature(prevEdges);
        // No side moved and the classification confirmed the carried formats, so another round
        // would start from the same state. The first round is exempt.
        if (!extendedAny && Formats() == carried && r > 0)
            break;
        // Bars the last round classified linear that look like texture once
        // this round moved a side: the move reached past the code, into the
        // text printed under it for one. The round is undone.
        if (r > 0 && extendedAny && (carried & LBF_ONED) && (Formats() & LBF_ONED_UNCONFIRMED) &&
            !(Formats() & LBF_ONED)) {
            // roundStart has already followed any renumbering, so it fits the present sides.
            // Formats are restored before the zone is classified again, so that the stored results
            // belong to the restored corners.
            codeArea->SetVertices(roundStart);
            codeArea->formatContainer = largeStepFormats;
            ClassifyAndUpdateBoundInfo(local, allowedFormats);
            break;
        }
        const int op = GetNextExtendOp();
        if (op == 2) {
            // The last extension lost a linear format, so the sides are drawn back, the corners
            // refitted to them and the zone classified there.
            largeDisAdjuster->RetractOverExtendedBoundLines();
            RecalcQuad();
            codeArea->formatContainer = largeStepFormats;
            ClassifyAndUpdateBoundInfo(local, allowedFormats);
            break;
        }
        if (op == 1)
            break;
        if (op == 4) {
            if (Formats() == 0 && r < maxLargeStepIter - 1) {
                // Gives the next round formats to work with after an empty classification; the
                // last round needs none. Linear returns only with fewer than 16 runs: carried
                // linear and QR with 20 runs leaves QR alone. The unconfirmed linear flag is not
                // carried over.
                int rebuilt = (carried & LBF_ONED) && codeArea->oneDRunCount < 16 ? LBF_ONED : 0;
                rebuilt |= carried & (LBF_PDF417 | LBF_DATAMATRIX | LBF_QR_CODE | LBF_AZTEC | LBF_GS1_DATABAR |
                                      LBF_MAXICODE | LBF_MICRO_PDF417 | LBF_MICRO_QR | LBF_DOTCODE);
                SetFormats(rebuilt);
            } else if (Formats() == LBF_MICRO_PDF417 && r < maxLargeStepIter - 1 && (carried & LBF_PDF417)) {
                SetFormats(LBF_MICRO_PDF417 | LBF_PDF417);
            }
        }
    }

    // For DataMatrix only sides 0 and 1 are compared. A single worse side restores all four
    // corners, since they form one quadrilateral; the formats found stay as they are.
    const int checked = Formats() == LBF_DATAMATRIX ? 2 : 4;
    for (int k = 0; k < checked; ++k) {
        BdProbeLineWithNeighbour after(codeArea->GetEdge(k), searchDirs[k], 2, binImage, 1);
        if (!IsBetterBound(before[static_cast<size_t>(k)], after)) {
            codeArea->SetVertices(kept);
            break;
        }
    }
    if (Formats() == LBF_ONED)
        AdjustBoundsByBarcodeFormatFeature_1D();
}

// Tells the round loop how to go on: 1 ends it, 2 ends it after drawing the sides back, 4
// continues. It also raises maxLargeStepIter for formats that may need more rounds.
int CodeAreaBoundDetector::GetNextExtendOp()
{
    const int f = Formats();
    if (f == 0) {
        // The DataBar bit is masked out, so linear alone and linear with DataBar both lead to
        // drawing back. Other carried formats get two empty rounds; the third one ends the search,
        // even if rounds with a format lay between.
        if ((largeStepFormats.locatedType & ~LBF_GS1_DATABAR) == LBF_ONED)
            return 2;
        return ++noFormatCount > 2 ? 1 : 4;
    }
    if (f == LBF_ONED_UNCONFIRMED || codeArea->isFormatConfirmed)
        return 1;
    if (f == LBF_GS1_DATABAR) {
        const DataBarInfo& bar = codeArea->dataBarInfo;
        // Both flagged sides and no further row above or below mean nothing is left to reach.
        // Otherwise a DataBar with known rows earns one more round, which lets the zone grow over
        // a stacked code step by step.
        if (codeArea->sideFlags[1] && codeArea->sideFlags[3] && !bar.upperRowFound && !bar.lowerRowFound)
            return 1;
        if (bar.isDataBar && bar.rowCount > 0 && maxLargeStepIter <= kDataBarLoopLimit)
            ++maxLargeStepIter;
        return 4;
    }
    if (f == LBF_PDF417 && maxLargeStepIter <= kPdf417LoopLimit)
        ++maxLargeStepIter;
    return 4;
}

// Extends the sides in needIdx and returns whether one of them moved; stretching alone does not
// count. A call with the same sides, intervals and corners as the last one returns false at once,
// since it would repeat a search already made.
bool CodeAreaBoundDetector::AdjustBounds(const std::vector<int>& needIdx, const std::vector<int>& notNeedIdx)
{
    FunctionLogScope scope(1, "CodeAreaBoundDetector::AdjustBounds");
    if (!largeDisAdjuster)
        largeDisAdjuster = MakeRef<LargeDisExtendBdAdjuster>(boundsInfo, binImage);
    if (!smallStepAdjuster)
        smallStepAdjuster = MakeRef<SmallStepBoundAdjuster>(boundsInfo, binImage);
    VTPoint_<int> vertices[4];
    codeArea->GetVertices(vertices, 4);
    if (needIdx == lastNeedIdx && notNeedIdx == lastNotNeedIdx && lastMaxIntervals.size() == 4) {
        bool same = true;
        for (int side : needIdx) {
            if (side >= 0 && side < 4)
                same = same && largeDisAdjuster->maxInterval[side] ==
                                   static_cast<float>(lastMaxIntervals[static_cast<size_t>(side)]);
        }
        for (int k = 0; k < 4 && same; ++k)
            same = vertices[k] == lastExtendVertices[k];
        if (same)
            return false;
    }
    // The corners are stored as they were before the extension. If it moves them, the next call
    // differs and runs in full.
    lastNeedIdx = needIdx;
    lastNotNeedIdx = notNeedIdx;
    lastMaxIntervals.assign(4, 0);
    for (int k = 0; k < 4; ++k) {
        lastMaxIntervals[static_cast<size_t>(k)] = static_cast<int>(largeDisAdjuster->maxInterval[k]);
        lastExtendVertices[k] = vertices[k];
    }
    bool flags[4] = {false, false, false, false};
    const bool stretched = StretchBdForBetterAdjust(flags);
    bool any = false;
    for (int side : needIdx) {
        if (side < 0 || side > 3)
            continue;
        VT_LineSegmentEnhanced edges[4];
        // Copied for each side in turn, so a side extended earlier in this loop is seen in its new
        // place.
        std::copy(codeArea->GetEdges(), codeArea->GetEdges() + 4, edges);
        if (LargeDisExtendBound(side, edges) > 0) {
            extended[side] = true;
            any = true;
        }
    }
    const VT_LineSegmentEnhanced* e = codeArea->GetEdges();
    VTLog::m_instance.WriteTextLog(
        9, "After initiativeAdjustIds (%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)(%d_%d,%d_%d)", e[0].startPoint.x,
        e[0].startPoint.y, e[0].endPoint.x, e[0].endPoint.y, e[1].startPoint.x, e[1].startPoint.y, e[1].endPoint.x,
        e[1].endPoint.y, e[2].startPoint.x, e[2].startPoint.y, e[2].endPoint.x, e[2].endPoint.y, e[3].startPoint.x,
        e[3].startPoint.y, e[3].endPoint.x, e[3].endPoint.y);
    // The flags keep stretched sides out of the new judgement. If only stretching took place, the
    // corners are refitted and the confidences stay.
    if (any)
        UpdateBdLinesPostionAndConfidence(flags);
    else if (stretched)
        RecalcQuad();
    return any;
}

int CodeAreaBoundDetector::LargeDisExtendBound(int side, VT_LineSegmentEnhanced* edges)
{
    // Sides 0 and 2 of linear-like codes are searched within h pixels by the small-step adjuster;
    // other sides and formats use the perpendicular extension. h is two modules when the size is
    // known, so 2.6 gives 5. For DataBar without a size it is 4, and from a summed length of 2048
    // the sum divided by 512, so 3000 gives 5. Otherwise it is a fifth of the mean length of sides
    // 1 and 3, at least 4: 60 gives 12.
    if (IsSimilar1DBarcodeFormat(codeArea->formatContainer) && (side == 0 || side == 2)) {
        int h;
        if (codeArea->moduleSize > 0.0f) {
            h = static_cast<int>(2 * codeArea->moduleSize);
        } else if (Formats() == LBF_GS1_DATABAR) {
            const int sum = static_cast<int>(edges[0].GetRealLength() + edges[2].GetRealLength());
            h = sum < 2048 ? 4 : sum >> 9;
        } else {
            const int across = static_cast<int>(edges[1].GetRealLength() + edges[3].GetRealLength()) >> 1;
            h = std::max(4, MathUtils::round(0.2f * static_cast<float>(across)));
        }
        return smallStepAdjuster->AdjustTargetBound(side, h, h);
    }
    return largeDisAdjuster->PerpExtendBound(side, edges);
}

bool CodeAreaBoundDetector::StretchBdForBetterAdjust(bool stretched[4])
{
    if (Formats() == LBF_GS1_DATABAR)
        return StretchBdForBetterAdjust_DataBar(stretched);
    // Cleared flags make the later confidence update consider all four sides.
    std::fill(stretched, stretched + 4, false);
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
