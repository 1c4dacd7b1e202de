// The large-distance extension of a zone's borders: which sides need a long
// move, how wide a gap still belongs to the code, how far each side may go,
// the jump itself with its refinements, and pulling sides back.
#include "scanlocators/bounds/LargeDisExtendBdAdjuster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/VTLineSegmentAlgorithm.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
namespace kjq {

namespace {

int RoundedLength(const VT_LineSegmentEnhanced& edge)
{
    return static_cast<int>(std::lround(edge.GetRealLength()));
}

double Distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

// What the DataBar classification exports onto a zone.
struct DataBarMarks {
    // Copies the marks once, so the zone must already be classified and later changes to it do not
    // show here. Both the choice of sides and the step limits read the zone through this struct.
    explicit DataBarMarks(const KJQ_CodeArea& zone)
        : isDataBar(zone.dataBarInfo.isDataBar),
          exported(zone.dataBarInfo.isClassified),
          upperRow(zone.dataBarInfo.upperRowFound),
          lowerRow(zone.dataBarInfo.lowerRowFound)
    {
        for (int k = 0; k < 4; ++k)
            edge[k] = zone.sideFlags[k];
    }
    bool isDataBar;
    // While this is false the row marks are not consulted, and GetNeedLargeDisExtendIndex asks for
    // both sides 0 and 2.
    bool exported;
    bool upperRow;  // a stacked row beyond side 0 (bars vertical) or side 3
    bool lowerRow;
    // Sides 1 and 3 both being set makes CalcMaxExtendStep hold sides 0 and 2 to one module.
    bool edge[4];
};

VTPoint_<int> Clamped(VTPoint_<int> p, int width, int height)
{
    p.x = std::min(std::max(p.x, 0), width - 1);
    p.y = std::min(std::max(p.y, 0), height - 1);
    return p;
}

}  // namespace

// The reset copies the four edges, so info must already hold them when this object is built.
LargeDisExtendBdAdjuster::LargeDisExtendBdAdjuster(AreaBoundsInfo* info, const VTMatrix* binaryImage)
    : SmallStepBoundAdjuster(info, binaryImage)
{
    ResetLargeDisExtend();
}

// Call this before GetNeedLargeDisExtendIndex in each round. That method appends to the lists,
// which would otherwise collect duplicates, and may itself move edges, so the copy taken here is
// the last one from before any move. RetractOverExtendedBoundLines falls back to this copy.
void LargeDisExtendBdAdjuster::ResetLargeDisExtend()
{
    std::fill(maxExtendStep, maxExtendStep + 4, -1);
    const VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
    std::copy(edges, edges + 4, savedEdges);
    needExtendSides.clear();
    notNeedExtendSides.clear();
}

// With side -1 a 1D-like zone picks the side itself: for barAxis 1 the side whose stop or start
// pattern is missing, for barAxis 2 side 0. If none results, 5 is returned and widest is left
// untouched, so callers preset it.
int LargeDisExtendBdAdjuster::CalculateMaxInterval(int side, int* widest)
{
    const KJQ_CodeArea* area = boundsInfo->codeArea;
    const BarcodeFormatContainer& formats = boundsInfo->GetCodeAreaLocatedFormat();
    if (side == -1 && area && IsSimilar1DBarcodeFormat(formats)) {
        if (area->barAxis == 1)
            side = !area->pdf417Info.hasStopPattern ? 1 : !area->pdf417Info.hasStartPattern ? 3 : -1;
        else if (area->barAxis == 2)
            side = 0;
    }
    if (side < 0)
        return 5;
    const int sides[2] = {side, (side + 2) % 4};
    int measuredWidest = 0;
    // The module size is cut to an integer, so 4.9 counts as 4.
    const int m = static_cast<int>(CalcSimilar1DModuleSize(sides, &measuredWidest));
    if (widest)
        *widest = measuredWidest;
    // A zero in mode 4 means nothing was measured; CalcMaxInterval then keeps its default of 5 for
    // that pair of sides instead of the minimum of 3.
    if (m == 0 && GetLocalizationMode() == 4)
        return 0;
    return std::max(3, m);
}

// Sets the widest gap that still belongs to the code, in pixels for each side. The branches run
// from special to general, so their order matters: a DataBar zone with a known module size is
// caught before the measured 1D rule, which takes it only when that size is not positive.
void LargeDisExtendBdAdjuster::CalcMaxInterval(bool laterRound)
{
    std::fill(maxInterval, maxInterval + 4, 5.0f);
    std::fill(longRunLength, longRunLength + 4, 5.0f);
    const BarcodeFormatContainer& formats = boundsInfo->GetCodeAreaLocatedFormat();
    const int format = formats.locatedType;
    const float m = ModuleSize();
    const auto setAll = [this](float v) { std::fill(maxInterval, maxInterval + 4, v); };
    const auto oneDRule = [&]() {
        int widest = 0;
        const int w = CalculateMaxInterval(-1, &widest);
        std::fill(longRunLength, longRunLength + 4, 1.5f * w);
        // With w = 4 the gap is 6 in the first round and 12 in a later one, while longRunLength
        // stays 6 in both. A linear code whose widest measured run slightly exceeds the gap raises
        // it: 7 lies between 6 and 7.2, so the gap becomes 7, whereas 8 would leave it at 6.
        float v = 1.5f * w * (laterRound ? 2.0f : 1.0f);
        if ((format & LBF_ONED) && v < widest && widest < 1.2f * v)
            v = static_cast<float>(widest);
        setAll(v);
    };

    if (IsQRorMicroQRBarcodeFormat(formats)) {
        setAll(2 * m + 1);
    } else if (format == LBF_GS1_DATABAR && m > 0) {
        setAll(9 * m + 1);
    } else if (format == LBF_PDF417) {
        // A PDF417 codeword is 17 modules wide, so the mean codeword width divided by 17 is one
        // module and the second candidate is six modules. Widths of 30 and 38 give 34 / 17 * 6 =
        // 12. The widths are used only once a start or stop pattern was found.
        float v = 3.0f * CalculateMaxInterval(-1);
        const Pdf417LocationInfo& pdf = boundsInfo->codeArea->pdf417Info;
        if (pdf.hasStartPattern || pdf.hasStopPattern)
            v = std::max(v, (pdf.minCodewordWidth + pdf.maxCodewordWidth) / 2 / 17 * 6);
        setAll(v);
    } else if (format == LBF_GS1_DATABAR || IsSimilar1DBarcodeFormat(formats)) {
        oneDRule();
    } else if (GetLocalizationMode() == 4) {
        // Each pair of opposite sides gets its own gap, three times its module size. A measurement
        // of 0 fails the test and leaves that pair at 5.
        const int a = CalculateMaxInterval(0), b = CalculateMaxInterval(3);
        if (3 * b > 1)
            maxInterval[1] = maxInterval[3] = 3.0f * b;
        if (3 * a > 1)
            maxInterval[0] = maxInterval[2] = 3.0f * a;
    } else {
        // Only zones that are not 1D-like get here, for which the call returns 5. The gap is
        // therefore 7.5, or 15 in a later round.
        setAll(1.5f * CalculateMaxInterval(-1) * (laterRound ? 2.0f : 1.0f));
    }
}

void LargeDisExtendBdAdjuster::MoveOutward(VT_LineSegmentEnhanced& edge, int side, int distance) const
{
    // The outward normal is the one pointing the side's search direction.
    VT_LineSegmentEnhanced probe = edge;
    // A trial copy is shifted and the middles compared, because which normal points outward
    // depends on the sense of the edge. For SD_UP, a middle going from y = 100 to y = 92 gives
    // along = 8, so the left normal is the outward one.
    probe.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 8);
    const VTPoint_<int>& a = edge.CalcMiddlePointCoord();
    const VTPoint_<int>& b = probe.CalcMiddlePointCoord();
    const SearchDirection dir = boundsInfo->searchDirs[side];
    const int along = dir == SD_UP ? a.y - b.y : dir == SD_DOWN ? b.y - a.y : dir == SD_LEFT ? a.x - b.x : b.x - a.x;
    edge.TranslateBasedOnDirection(along >= 0 ? LSTD_LEFT_NORMAL : LSTD_RIGHT_NORMAL, distance);
}

// Decides by format which sides still lie inside the code. For a DataBar with stacked rows it also
// changes the zone, pushing the edge toward the missing row before any probing. CalcMaxExtendStep
// uses both lists and so has to come afterwards.
std::vector<int>& LargeDisExtendBdAdjuster::GetNeedLargeDisExtendIndex()
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    const BarcodeFormatContainer& formats = boundsInfo->GetCodeAreaLocatedFormat();
    const int format = formats.locatedType;
    bool need[4] = {false, false, false, false};
    if (area && format == LBF_GS1_DATABAR) {
        int status[2] = {0, 0}, distance[2] = {0, 0};
        JudgeDatabarLeftRightBdStatus(area, status, distance);
        // Status 2 or 3 keeps a side out of the list; status 3 also limits its step in
        // CalcMaxExtendStep.
        need[1] = status[0] != 2 && status[0] != 3;
        need[3] = status[1] != 2 && status[1] != 3;
        const DataBarMarks marks(*area);
        if (!marks.exported) {
            need[0] = need[2] = true;
        } else {
            const float ms = ModuleSize();
            // Two rounded modules: a size of 2.6 gives 2 * 3 = 6 pixels. Without a module size 3
            // pixels are used.
            const int step = ms > 0 ? 2 * static_cast<int>(ms + 0.5f) : 3;
            // With barAxis 2 the rows lie beyond sides 3 and 1 instead of 0 and 2, so a row mark
            // can turn on a side that its status had left off.
            const int first = area->barAxis == 2 ? 3 : 0, second = area->barAxis == 2 ? 1 : 2;
            if (area->barAxis == 1 || area->barAxis == 2) {
                if (marks.upperRow) {
                    need[first] = true;
                    MoveOutward(boundsInfo->GetEdges()[first], first, step);
                }
                if (marks.lowerRow) {
                    need[second] = true;
                    MoveOutward(boundsInfo->GetEdges()[second], second, step);
                }
            }
        }
    } else if (area && format == LBF_PDF417) {
        // Example: a zone with only a stop pattern and no rotation lacks its start, so side 3 is
        // extended, or side 0 when barAxis is 2. The same zone rotated by 180 degrees has the
        // missing start at the other end and gets side 1 or 2.
        const bool S = area->pdf417Info.hasStartPattern, P = area->pdf417Info.hasStopPattern;
        const bool F = area->pdf417Info.isRotated180;
        const bool vertical = area->barAxis == 2;
        if (!S && !P) {
            need[1] = need[3] = true;
        } else if ((!S && !F) || (S && F)) {
            // The start side is known to be missing: extend the left end.
            need[vertical ? 0 : 3] = true;
        } else {
            need[vertical ? 2 : 1] = true;
        }
    } else if (IsSimilar1DBarcodeFormat(formats)) {
        need[1] = need[3] = true;
    } else if (area && format == LBF_DATAMATRIX) {
        for (int k = 0; k < 4; ++k)
            need[k] = area->sideValues[k] > 1;
    } else if (GetLocalizationMode() == 4) {
        std::fill(need, need + 4, true);
    }
    // Each side lands in exactly one list, in rising order. A format without a rule above needs no
    // side, and all four go to the second list.
    for (int k = 0; k < 4; ++k)
        (need[k] ? needExtendSides : notNeedExtendSides).push_back(k);
    return needExtendSides;
}

// Returns 0 for an empty list, which CapExtendDistance reads as having no proportion to keep. The
// mean is cut to an integer: 100 and 103 give 101.
int LargeDisExtendBdAdjuster::MeanLengthOfSides(const std::vector<int>& sides) const
{
    if (sides.empty())
        return 0;
    long long sum = 0;
    for (int k : sides)
        sum += RoundedLength(boundsInfo->GetEdges()[k]);
    return static_cast<int>(sum / static_cast<long long>(sides.size()));
}

// The basic limit is twice the mean length of the sides that stay put. When all four sides are
// extended there is nothing to compare with, and the limits keep the -1 set by the reset, meaning
// none.
void LargeDisExtendBdAdjuster::CalcMaxExtendStep()
{
    if (!notNeedExtendSides.empty())
        std::fill(maxExtendStep, maxExtendStep + 4, 2 * MeanLengthOfSides(notNeedExtendSides));
    KJQ_CodeArea* area = boundsInfo->codeArea;
    const int format = boundsInfo->GetCodeAreaLocatedFormat().locatedType;
    if (area && format == LBF_GS1_DATABAR) {
        const DataBarMarks marks(*area);
        if (marks.edge[1] && marks.edge[3]) {
            const int ms = static_cast<int>(ModuleSize());
            maxExtendStep[0] = maxExtendStep[2] = ms;
            int status[2] = {0, 0}, distance[2] = {0, 0};
            JudgeDatabarLeftRightBdStatus(area, status, distance);
            if (status[0] == 3)
                maxExtendStep[1] = ms;
            if (status[1] == 3)
                maxExtendStep[3] = ms;
        }
    } else if (format == LBF_DATAMATRIX) {
        const VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
        for (int k = 0; k < 4; ++k) {
            // A Data Matrix side may move by at most a fifth of a neighbouring side's length, side
            // 3 for the even sides and side 0 for the odd ones. With a length of 100 that is 20,
            // and a smaller positive limit from above is kept.
            const int limit = static_cast<int>(0.2f * edges[k % 2 == 0 ? 3 : 0].GetRealLength());
            if (!(maxExtendStep[k] > 0 && maxExtendStep[k] < limit))
                maxExtendStep[k] = limit;
        }
    }
}

// Since sorted runs from large to small, comparing the first and last entry of a window covers all
// between them. Wide windows are tried first: 40, 38, 37, 20, 5 with from = 3 gives distance 40,
// as 40 - 37 < 4. Entries of -1 agree with each other too, so true may come with distance -1. On
// failure distance is left as it was.
bool LargeDisExtendBdAdjuster::AlignExtendLines(const PerpProbeLine* lines, ExtensionDisInfo* const* sorted, int count,
                                                int from, int to, int& line, int& distance, VTPoint_<int>* points)
{
    (void)lines;
    for (int g = from; g >= to; --g) {
        for (int i = 0; i + g <= count; ++i) {
            if (sorted[i]->distance - sorted[i + g - 1]->distance >= 4)
                continue;
            line = sorted[i]->lineIndex;
            distance = sorted[i]->distance;
            if (points) {
                points[0] = sorted[i]->endPoint;
                points[1] = sorted[i + g - 1]->endPoint;
            }
            return true;
        }
    }
    line = -1;
    return false;
}

void LargeDisExtendBdAdjuster::DivideLine(std::vector<std::pair<int, int>>& pairs, ExtensionDisInfo* const* sorted,
                                          int count)
{
    if (count <= 0)
        return;
    // The tolerance is 4% of the largest distance but at least 4 pixels. For 210, 204, 203, 100,
    // 97 it is 8, giving two pairs: the lines at 210 and 203, and those at 100 and 97.
    const int g = std::max(4, static_cast<int>(0.04 * sorted[0]->distance));
    int i = 0;
    while (i < count && sorted[i]->distance != -1) {
        int j = i;
        // Each entry is compared with the first of its group, not its neighbour, so a slow drift
        // cannot stretch a group beyond the tolerance. The first -1 ends the search, and a line
        // standing alone yields no pair.
        while (j + 1 < count && sorted[j + 1]->distance != -1 && sorted[i]->distance - sorted[j + 1]->distance <= g)
            ++j;
        if (j > i) {
            pairs.emplace_back(sorted[i]->lineIndex, sorted[j]->lineIndex);
            i = j + 1;
        } else {
            ++i;
        }
    }
}

void LargeDisExtendBdAdjuster::RotateLineByMinAngle(VT_LineSegmentEnhanced& line, const VT_LineSegmentEnhanced& reference)
{
    // The turn from the line's direction to the reference's, folded into
    // -90..90 so that the line keeps its own sense.
    const int full = ((reference.CalcAngle() - line.CalcAngle()) % 360 + 360) % 360;
    // Example: a line at 10 degrees and a reference at 170 give 160, which folds to -20. The line
    // ends at -10, parallel to the reference, after the smaller of the two possible turns.
    int a = full % 180;
    if (a > 90)
        a = a - 180;
    if (a != 0)
        line.Rotate(LSPA_MIDDLE_POINT, a);
}

int LargeDisExtendBdAdjuster::CapExtendDistance(int D, int otherSides, int sideLength, int maxStep, bool& keepReference)
{
    // Example: with otherSides 100 and sideLength 200 the factor is 3, so a jump of 350 exceeds
    // 300 and is cut to 200. With sideLength 50 the factor is 2. The cap is skipped when the other
    // sides are at least three times as long as this one.
    if (otherSides > 0 && D > otherSides * (otherSides < sideLength ? 3 : 2) && otherSides < 3 * sideLength) {
        D = 2 * otherSides;
        keepReference = false;
    }
    // This limit comes second, so it can shorten a jump already cut above. Zero and -1 mean no
    // limit.
    if (maxStep > 0 && maxStep < D) {
        D = maxStep;
        keepReference = false;
    }
    return D;
}

// The search leaves its result in boundsInfo as the side's edge, confidence and score. A caller
// wanting to keep an earlier result must copy it before calling again.
int LargeDisExtendBdAdjuster::SearchFrom(VT_LineSegmentEnhanced line, int side)
{
    AdjustTargetBoundSmallStep(line, side, 2, 2 * maxExtendStep[side], -1, -1);
    return boundsInfo->GetBdsConfScore()[side];
}

// Works in stages: probe lines agree on a distance, the distance is capped, the edge is shifted by
// it, and small-step searches from the shifted line, from its halves and from a fitted line
// compete by score. Returns 0 if the zone is missing or not convex, or no distance is accepted.
int LargeDisExtendBdAdjuster::PerpExtendBound(int side, VT_LineSegmentEnhanced* edges)
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (!area || !area->IsConvex())
        return 0;
    VT_LineSegmentEnhanced* zoneEdges = boundsInfo->GetEdges();
    // A copy is needed because the searches overwrite zoneEdges[side]; the shift and the returned
    // distance both refer to this starting place.
    const VT_LineSegmentEnhanced E = zoneEdges[side];
    VTLog::m_instance.WriteTextLog(5, "extend Line (%d,%d)(%d,%d)", E.startPoint.x, E.startPoint.y, E.endPoint.x,
                                   E.endPoint.y);
    const int format = LocatedFormat();
    const bool oneDLike = IsSimilar1DBarcodeFormat(boundsInfo->GetCodeAreaLocatedFormat());
    const bool markedDataBar = DataBarMarks(*area).isDataBar;
    const int M = static_cast<int>(maxInterval[side]);
    LargeDisBdExtendProbeLines probes(area, side, edges, binImage, boundsInfo->searchDirs[side], M,
                                      static_cast<int>(longRunLength[side]), nullptr);
    PerpProbeLine* lines = probes.perpLines;

    int candidate = -1, D = -1;
    bool agree = false, accepted = false, hasReference = false;
    VTPoint_<int> reference[2];
    int remembered[2] = {-1, -1};

    if (format == LBF_PDF417) {
        const bool all[5] = {true, true, true, true, true};
        if (probes.ExtendProbeLines(all)) {
            ExtensionDisInfo* sorted[5];
            for (int i = 0; i < 5; ++i)
                sorted[i] = &lines[i].extInfo;
            probes.CalculateExtensionDistance(M, probes.longRunLength, sorted, 5, lines, true);
            std::stable_sort(sorted, sorted + 5, paircompLargeToSmallExtensionDistanceInfoByDistance);
            // Three agreeing lines are preferred to two. Their end points trace the far border of
            // the code and later give the shifted edge its direction.
            if (AlignExtendLines(lines, sorted, 5, 3, 2, candidate, D, reference)) {
                hasReference = true;
            } else {
                // The loops run on after a hit, so the last confirmed entry wins. As distances
                // fall with i, that is the shortest confirmed one.
                for (int i = 0; i < 5; ++i)
                    for (int k = i + 1; k < 5; ++k)
                        if (probes.IsTwoProbeLinesSameExtendDis(lines, sorted, sorted[i]->distance, k)) {
                            candidate = sorted[i]->lineIndex;
                            D = sorted[i]->distance;
                        }
            }
        }
    } else {
        probes.ExtendCommonProbeLines();
        ExtensionDisInfo** common = probes.GetCommonExtendDisInfo();
        const int d0 = common[0]->distance, d1 = common[1]->distance, d2 = common[2]->distance;
        candidate = common[0]->lineIndex;
        // These tests rely on falling distances. 30, 28, 27 agree fully and give 30; 30, 28, 10
        // give 30 from two lines; 30, 20, 10 give 20 if the third line also stops near 20, and
        // otherwise 0, which leads to the extra lines.
        if (d0 - d2 < 4) {
            D = d0;
            agree = true;
        } else if (d0 - d1 < 4) {
            D = d0;
        } else if (d1 >= 0 && d2 >= 0 && probes.IsTwoProbeLinesSameExtendDis(lines, common, d1, 2)) {
            D = d1;
            candidate = common[1]->lineIndex;
        } else {
            D = 0;
        }
    }

    // A jump under 3 pixels, including -1 for none, is not accepted yet; the extra lines get a
    // chance to find a longer one.
    bool extra = D < 3;
    if (!extra) {
        accepted = true;
        // For a linear code two agreeing lines are not enough, and check lines between them must
        // confirm the distance. A pair that fails is remembered so that the groups below do not
        // test it again.
        if (!agree && format == LBF_ONED && !markedDataBar) {
            ExtensionDisInfo** common = probes.GetCommonExtendDisInfo();
            const int first = candidate == common[0]->lineIndex ? 0 : 1;
            const int a = common[first]->lineIndex, b = common[first + 1]->lineIndex;
            if (!probes.isExtendCheckLineValid(a, b, D)) {
                remembered[0] = a;
                remembered[1] = b;
                accepted = false;
                extra = true;
            }
        }
    }
    if (extra) {
        probes.ExtendExtraProbeLines();
        int nearest = 0, nearestLine = -1;
        // At least two lines must reach beyond the widest gap, since one alone could be following
        // something outside the code.
        if (probes.GetExtendsibleLineNum(nearest, nearestLine) > 1) {
            ExtensionDisInfo* sorted[5];
            for (int i = 0; i < 5; ++i)
                sorted[i] = &lines[i].extInfo;
            std::stable_sort(sorted, sorted + 5, paircompLargeToSmallExtensionDistanceInfoByDistance);
            // A wide spread on a linear code is split into groups, tried from the largest distance
            // down. The first group confirmed by its check lines settles the distance.
            if ((format & LBF_ONED) && !markedDataBar && sorted[0]->distance - sorted[4]->distance > 4) {
                std::vector<std::pair<int, int>> pairs;
                DivideLine(pairs, sorted, 5);
                for (const std::pair<int, int>& pair : pairs) {
                    const auto isEnd = [&pair](int l) { return l == pair.first || l == pair.second; };
                    if (remembered[0] >= 0 && isEnd(remembered[0]) && isEnd(remembered[1]))
                        continue;
                    const int d = lines[pair.first].extInfo.distance;
                    if (!probes.isExtendCheckLineValid(pair.first, pair.second, d))
                        continue;
                    D = d;
                    candidate = pair.first;
                    accepted = D > 2;
                    break;
                }
            } else {
                // The nearest line reaching beyond the widest gap, when
                // another line stops at its distance too.
                for (int k = 0; k < 5; ++k) {
                    // The nearest line cannot be the witness for its own distance.
                    if (sorted[k]->lineIndex == nearestLine)
                        continue;
                    if (probes.IsTwoProbeLinesSameExtendDis(lines, sorted, nearest, k)) {
                        D = nearest;
                        candidate = nearestLine;
                        accepted = true;
                    }
                }
            }
        }
    }
    VTLog::m_instance.WriteTextLog(5, "maxDistance %d", D);
    if (!accepted)
        return 0;

    // A capped jump stops short of where the reference points were found, so hasReference is
    // cleared and the edge keeps its own direction.
    D = CapExtendDistance(D, MeanLengthOfSides(notNeedExtendSides), RoundedLength(E), maxExtendStep[side],
                          hasReference);
    VTLog::m_instance.WriteTextLog(5, "maxDistance result %d", D);

    int dx = 0, dy = 0;
    probes.GetTargetPosDelta(candidate, D, dx, dy);
    if (dx == 0 && dy == 0)
        return 0;
    VT_LineSegmentEnhanced T(VTPoint_<int>(E.startPoint.x + dx, E.startPoint.y + dy),
                             VTPoint_<int>(E.endPoint.x + dx, E.endPoint.y + dy));
    // Two equal points, such as the (-1, -1) of lines that found nothing, give no direction to
    // turn to.
    if (hasReference && !(reference[0] == reference[1]))
        RotateLineByMinAngle(T, VT_LineSegmentEnhanced(reference[0], reference[1]));

    // Starting at 0 means that only a positive score can replace the original edge. On equal
    // scores the earlier trial stays.
    int bestScore = 0, bestConf = boundsInfo->GetBdsConf()[side];
    VT_LineSegmentEnhanced best = E;
    const auto consider = [&](int score) {
        if (score > bestScore) {
            bestScore = score;
            best = zoneEdges[side];
            bestConf = boundsInfo->GetBdsConf()[side];
        }
    };
    consider(SearchFrom(T, side));

    // On a long, still unconfirmed end of a 1D-like code each half of the line is searched by
    // itself. Its result is lengthened by the other half and judged again, because the score of a
    // half does not describe the whole border.
    if (oneDLike && (side == 1 || side == 3) && boundsInfo->GetBdsConf()[side] != 1 &&
        T.GetRealLength() >= 5 * maxInterval[side]) {
        const float half = T.GetRealLength() / 2;
        const VTPoint_<int> middle = T.CalcMiddlePointCoord();
        const VT_LineSegmentEnhanced halves[2] = {VT_LineSegmentEnhanced(middle, T.endPoint),
                                                  VT_LineSegmentEnhanced(T.startPoint, middle)};
        for (int h = 0; h < 2; ++h) {
            SearchFrom(halves[h], side);
            zoneEdges[side].StretchLength(h == 0 ? LSPA_START_POINT : LSPA_END_POINT, half, LSLTM_PIXELS);
            int score = 0;
            const int conf = JudgeBoundConf(side, &score);
            boundsInfo->GetBdsConf()[side] = conf;
            boundsInfo->GetBdsConfScore()[side] = score;
            if (conf == 1) {
                // Confidence 1 wins over any score found so far. Raising the score to at least 1
                // makes sure the final step takes this edge even if the judged score is 0.
                bestScore = std::max(bestScore, std::max(score, 1));
                best = zoneEdges[side];
                bestConf = 1;
                break;
            }
            consider(score);
        }
    }

    // Last trial: a line is fitted through the points where the probe lines ended. Lines that were
    // not created, found nothing or ran to their last pixel are left out, as they show no end of
    // the code.
    if (boundsInfo->GetBdsConf()[side] != 1) {
        std::vector<VTPoint_<int>> ends;
        for (const PerpProbeLine& line : probes.perpLines) {
            const int d = line.extInfo.distance;
            if (line.probe && d > 0 && d < static_cast<int>(line.probe->GetSamplePixelsOnProbeLine().size()))
                ends.push_back(line.extInfo.endPoint);
        }
        if (ends.size() >= 3) {
            VT_LineSegmentEnhanced fitted;
            VTLineSegmentAlgorithm::FitLine(fitted, ends, area->imageWidth, area->imageHeight);
            // One point more than 5 pixels off rejects the fit, since a stray end would tilt it.
            // An accepted fit gives only the direction; the place still comes from T.
            const bool close = std::all_of(ends.begin(), ends.end(), [&fitted](const VTPoint_<int>& p) {
                return fitted.CalcDistanceToPoint(p) <= 5.0f;
            });
            if (close && fitted.GetRealLength() > 0) {
                VT_LineSegmentEnhanced turned = T;
                RotateLineByMinAngle(turned, fitted);
                consider(SearchFrom(turned, side));
            }
        }
    }

    // Later trials have overwritten the side's entries, so edge, confidence and score are put back
    // together from the best one.
    if (bestScore > 0) {
        zoneEdges[side] = best;
        boundsInfo->GetBdsConf()[side] = bestConf;
        boundsInfo->GetBdsConfScore()[side] = bestScore;
    }
    return static_cast<int>(Distance(E.CalcMiddlePointCoord(), zoneEdges[side].CalcMiddlePointCoord()));
}

// Walks each extended side back toward its saved edge until the line lies on ink. It needs
// savedEdges and needExtendSides from the same round. The sides are handled in list order, and a
// later side is cut against neighbours that may already have been pulled back.
void LargeDisExtendBdAdjuster::RetractOverExtendedBoundLines()
{
    VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
    const int w = imageWidth, h = imageHeight;
    for (int s : needExtendSides) {
        const VT_LineSegmentEnhanced K = edges[s];
        const VT_LineSegmentEnhanced& S = savedEdges[s];
        // Keep the end that moved less and carry the other along with it.
        VT_LineSegmentEnhanced moved;
        // The result is parallel to the saved edge. If the start moved from (0,0) to (30,0) and
        // the end from (0,100) to (40,100), the start moved less, so the line becomes (30,0) to
        // (30,100).
        if (Distance(K.endPoint, S.endPoint) < Distance(K.startPoint, S.startPoint))
            moved.SetVertices(VTPoint_<int>(S.startPoint.x + K.endPoint.x - S.endPoint.x,
                                            S.startPoint.y + K.endPoint.y - S.endPoint.y),
                              K.endPoint);
        else
            moved.SetVertices(K.startPoint, VTPoint_<int>(S.endPoint.x + K.startPoint.x - S.startPoint.x,
                                                          S.endPoint.y + K.startPoint.y - S.startPoint.y));
        VTPoint_<int> A = moved.startPoint, B = moved.endPoint;
        // The line is cut to the two neighbouring edges so that its ends stay on the zone's
        // corners: the start on the previous side, the end on the next.
        moved.CalcIntersectionOfTwoLinesEnhanced(edges[(s + 3) % 4], A);
        moved.CalcIntersectionOfTwoLinesEnhanced(edges[(s + 1) % 4], B);
        A = Clamped(A, w, h);
        B = Clamped(B, w, h);
        const VTPoint_<int> sStart = Clamped(S.startPoint, w, h), sEnd = Clamped(S.endPoint, w, h);
        std::vector<VTPoint_<int>> fromA, fromB;
        VT_LineSegmentEnhanced(A, sStart).Pixelate(fromA, VPM_SAMPLED_LINE, 1, -1);
        VT_LineSegmentEnhanced(B, sEnd).Pixelate(fromB, VPM_SAMPLED_LINE, 1, -1);
        for (std::vector<VTPoint_<int>>* list : {&fromA, &fromB}) {
            if (list->size() < 3) {
                if (!list->empty())
                    list->erase(list->begin());
            } else {
                const VTPoint_<int>& p1 = (*list)[1];
                const VTPoint_<int>& p2 = (*list)[2];
                (*list)[0] = Clamped(VTPoint_<int>(2 * p1.x - p2.x, 2 * p1.y - p2.y), w, h);
            }
        }
        // Walk back toward the saved edge: the first line that turns to ink.
        bool found = false;
        float previous = 0.0f;
        // Points are paired by index, so the walk ends with the shorter of the two paths.
        const size_t n = std::min(fromA.size(), fromB.size());
        for (size_t i = 1; i < n; ++i) {
            VT_BinaryImageProbeLine::ParameterObject params(binImage, fromA[i], fromB[i]);
            const int pixels = std::max(std::abs(fromB[i].x - fromA[i].x), std::abs(fromB[i].y - fromA[i].y)) + 1;
            // Keeps the samples per line to about 256 at most: 200 pixels use step 1, 600 pixels
            // use step 3.
            params.step = pixels / 256 + 1;
            float ratio = VT_BinaryImageProbeLine(params, 0).CalcWhitePixelRatio();
            if (ratio > 1.0f)
                ratio = 0.0f;
            // Ink is stored as 255, so the white ratio is the ink share. With ratios 0.3, 0.5 and
            // 0.9 the third line becomes the border. As previous starts at 0, the first line
            // tested is taken at once if it is already above 0.8.
            if (ratio > 0.8f && previous < 0.8f) {
                edges[s].SetVertices(fromA[i], fromB[i]);
                found = true;
                break;
            }
            previous = ratio;
        }
        // Without such a line the whole extension of this side is undone, including any shift made
        // by MoveOutward after the reset.
        if (!found)
            edges[s] = S;
    }
}

}  // namespace kjq
}  // namespace veltrosan
