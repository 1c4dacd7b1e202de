// The format-specific next-step and final-choice rules of the small-step
// border search, and its search by rotation.

#include <algorithm>
#include <cmath>
#include <utility>

#include "ostrune/VTLog.h"
#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

namespace veltrosan {
namespace kjq {

namespace {

// Decides, for linear codes, DataMatrix, MaxiCode and QR, how the search goes on from the line
// just probed and which line it keeps at the end. The next-step rules return true when the result
// is settled; on false they have left the next move in curAmount or a target line for the next
// iteration. The final-choice rules run on resultLine and write confidence into the record or
// replace the line. Linear codes and QR share one search that turns a line about a fixed end and
// scores it by inner against outer content.
constexpr int kInner = 0;
constexpr int kOuter = 1;

}  // namespace

// Finishes on sides 0 and 2 when the line and its outer neighbour look alike, or when the outer
// neighbour has almost no changes. Otherwise it turns about a fixed vertex if there is one, or
// falls back to the common step outward. Other sides, and mode 4, take the common step at once.
bool SmallStepBoundAdjuster::CalNextIterInSideCodeBoundary_1D()
{
    if ((boundIndex != 0 && boundIndex != 2) || GetLocalizationMode() == 4) {
        CommonInsideRule();
        return false;
    }
    const BdParalProbeLineInfo& inner = curLine.ProbeLineInfo(kInner);
    const BdParalProbeLineInfo& outer = curLine.ProbeLineInfo(kOuter);
    // The two halves are summed, so one weaker half can be made up by the other: 0.9 and 0.75 give
    // 1.65 and pass, 0.8 and 0.8 do not. Both neighbours must pass.
    if (inner.ratioFirstHalf + inner.ratioSecondHalf > 1.6f && outer.ratioFirstHalf + outer.ratioSecondHalf > 1.6f) {
        UpdateBoundLineResult(curLine);
        VTLog::m_instance.WriteTextLog(9, "CalNextIterInSideCodeBoundary_1D: inWhiteRatio*10 (%d,%d)",
                                       static_cast<int>(inner.ratioFirstHalf * 10),
                                       static_cast<int>(inner.ratioSecondHalf * 10));
        return true;
    }
    // Changes are measured against the largest count of the same half. A maximum of zero gives 0
    // instead of a division by zero, and so counts as few changes. With a maximum of 40, three
    // changes give 0.075 and pass, five give 0.125 and do not.
    const float cA = maxChangeCountA == 0 ? 0.0f : static_cast<float>(outer.changesFirstHalf) / maxChangeCountA;
    const float cB = maxChangeCountB == 0 ? 0.0f : static_cast<float>(outer.changesSecondHalf) / maxChangeCountB;
    if (cA < 0.1f && cB < 0.1f) {
        UpdateBoundLineResult(curLine);
        VTLog::m_instance.WriteTextLog(9, "CalNextIterInSideCodeBoundary_1D: wbChangeRatio*10 (%d,%d)",
                                       static_cast<int>(cA * 10), static_cast<int>(cB * 10));
        return true;
    }
    const int fixed = curLine.boundInfo.fixedVertex;
    if (fixed != -1 && GetLocalizationMode() != 16) {
        // This path leaves without CommonInsideRule, which otherwise records good lines, so a line
        // scoring above 60 is recorded here before the jump.
        const int score = curLine.boundInfo.pixScore;
        if (score > 60 && score >= pixBestLine.boundInfo.pixScore)
            UpdatePixBestBdLine();
        BdProbeLineWithNeighbour copy = curLine;
        BdProbeLineWithNeighbour best;
        // Unit and factor 1 try the free end at offsets from -8 to 8 pixels. If no turn scores
        // higher, best is the unturned line.
        SearchForBestBoundLineByRotation(copy, fixed, searchDirs[boundIndex], best, 8, 1.0f, 1, 1);
        JumpToLine(best);
        VTLog::m_instance.WriteTextLog(9, "CalNextIterInSideCodeBoundary_1D: fixedVertex %d", fixed);
        return false;
    }
    CommonInsideRule();
    return false;
}

// Probes the neighbours first, because the ratios are read from them. With weight 3, inner halves
// 0.8 and 0.6 and outer halves 0.3 and 0.1 give 0.5 + 3 * 0.5 = 2.0.
float SmallStepBoundAdjuster::CalcProbeLineScore(BdProbeLineWithNeighbour& line, int weight)
{
    line.ProbeNeighbour3Lines();
    const BdParalProbeLineInfo& inner = line.ProbeLineInfo(kInner);
    const BdParalProbeLineInfo& outer = line.ProbeLineInfo(kOuter);
    return (inner.ratioFirstHalf - outer.ratioFirstHalf) +
           static_cast<float>(weight) * (inner.ratioSecondHalf - outer.ratioSecondHalf);
}

float SmallStepBoundAdjuster::SearchForBestBoundLineByRotation(BdProbeLineWithNeighbour& line, int fixedEnd,
                                                               SearchDirection dir, BdProbeLineWithNeighbour& best,
                                                               int range, float stepFactor, int weight, int unit)
{
    const float length = line.GetRealLength();
    // Without a given unit the offset grows with the line: a length of 200 gives (20 + 1) / 5, cut
    // to 4. Short lines would give 0, which the next line raises to 1 so that the loop advances.
    const int u = unit >= 1 ? unit : static_cast<int>((0.1f * length + 1.0f) / 5.0f);
    const int s = std::max(1, MathUtils::round(static_cast<float>(std::max(1, u)) * stepFactor));
    // The unturned line is the one to beat. It is scored here, which is why offset 0 is skipped
    // below, and a range of 0 simply returns it.
    best = line;
    float bestScore = CalcProbeLineScore(line, weight);
    const VTPoint_<int> fixed = fixedEnd == 0 ? line.startPoint : line.endPoint;
    const VTPoint_<int> free = fixedEnd == 0 ? line.endPoint : line.startPoint;
    // The free end moves along the search direction's axis, which turns the line about the other
    // end.
    const bool alongY = dir == SD_UP || dir == SD_DOWN;
    // One candidate is laid at each turn in turn: its tables are reused.
    BdProbeLineWithNeighbour candidate;
    // Turns about the same end come back on later steps of the search.
    candidate.ShareMeasures(&measures_);
    for (int o = -range * s; o <= range * s; o += s) {
        if (o == 0)
            continue;
        VTPoint_<int> moved = free;
        if (alongY)
            moved.y += o;
        else
            moved.x += o;
        bool pulled = false;
        // A free end that leaves the image is drawn back along the turned line to the image
        // border, which keeps the angle but shortens the line. The candidate is dropped if the
        // crossing lies outside the image on the other axis.
        if (alongY && (moved.y < 0 || moved.y >= imageHeight)) {
            const VT_LineSegmentEnhanced ray(fixed, moved);
            const int y = moved.y < 0 ? 0 : imageHeight - 1;
            bool ok = false;
            const float x = ray.CalcX(y, ok);
            if (!ok || x < 0.0f || x >= imageWidth)
                continue;
            moved = VTPoint_<int>(static_cast<int>(x), y);
            pulled = true;
        } else if (!alongY && (moved.x < 0 || moved.x >= imageWidth)) {
            const VT_LineSegmentEnhanced ray(fixed, moved);
            const int x = moved.x < 0 ? 0 : imageWidth - 1;
            bool ok = false;
            const float y = ray.CalcY(x, ok);
            if (!ok || y < 0.0f || y >= imageHeight)
                continue;
            moved = VTPoint_<int>(x, static_cast<int>(y));
            pulled = true;
        }
        // The ends keep the order of the given line whichever of them is fixed.
        candidate.Reset(fixedEnd == 0 ? fixed : moved, fixedEnd == 0 ? moved : fixed, dir, 0, binImage, 1);
        // A line cut at the image border must keep 95% of the length, 190 of 200 pixels, to be
        // compared with full-length ones.
        if (pulled && candidate.GetRealLength() < 0.95f * length)
            continue;
        const float score = CalcProbeLineScore(candidate, weight);
        // On equal scores the earlier line stays, so the unturned line is left only for a real
        // gain.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return bestScore;
}

// Handles a DataMatrix line on the feature boundary. A rotation hint goes to BoundaryRule;
// otherwise the best lines are recorded and the search steps on outward, so this path itself never
// finishes it.
bool SmallStepBoundAdjuster::CalNextIterAtFeatureCodeBoundary_DM()
{
    if (curLine.boundInfo.rotateHint != 0)
        return BoundaryRule();
    if (curLine.boundInfo.featureScore > featureBestLine.boundInfo.featureScore)
        featureBestLine = curLine;
    if (curLine.boundInfo.pixScore > pixBestLine.boundInfo.pixScore)
        UpdatePixBestBdLine();
    // Sides 2 and 3 are open in any case. Sides 0 and 1 are compared with the opposite edge: if
    // that is 100 long, side 0 is open at a distance of about 80 to 120, side 1 beyond about 80.
    // Without an area they stay closed.
    bool open = boundIndex >= 2;
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (area && boundIndex <= 1) {
        const VT_LineSegmentEnhanced& other = area->GetEdges()[boundIndex == 0 ? 2 : 3];
        const double m = PointDistance(curLine.CalcMiddlePointCoord(), other.CalcMiddlePointCoord());
        const int e = static_cast<int>(other.GetRealLength());
        if (boundIndex == 0)
            open = static_cast<int>(std::fabs(m - e)) < 0.2 * e;
        else
            open = static_cast<int>(m) > 0.8 * e;
    }
    if (open) {
        // An inward budget of 0 makes CheckWhetherExtendTooFar report the limit. The outward
        // budget is 1.5 modules but at least 3: a module of 4 gives 6.
        stepBudgetIn = 0;
        stepBudgetOut = std::max(3, static_cast<int>(1.5f * ModuleSize()));
    }
    // The step is halved once for each return from outside; clearing the flag keeps later lines on
    // the boundary from halving it again.
    if (outsideSeen) {
        HalveAdjustStep();
        outsideSeen = false;
    }
    curAmount.rotate = 0;
    curAmount.step = stepAmount;
    return false;
}

void SmallStepBoundAdjuster::ChooseFinalBdResult_DM()
{
    if (hasDmSavedLine) {
        // Both lines are scored afresh so that they compare on equal terms. The saved line may
        // trail by up to 15: against a result of 60 it wins with 45 but not with 44.
        CalcFeatureScore(resultLine, boundIndex);
        CalcFeatureScore(dmSavedLine, boundIndex);
        const int result = resultLine.boundInfo.featureScore;
        if (result <= 30 || dmSavedLine.boundInfo.featureScore + 15 >= result)
            UpdateBoundLineResult(dmSavedLine);
    }
    const bool border = JudgeBorderConf(resultLine, boundIndex, &boundsInfo->GetBdsConfScore()[boundIndex]);
    // A solid side that ends on the feature boundary still has the solid
    // run outside it: the search stopped at its extension limit, short of
    // the border, and must go on in the next round.
    const bool shortOfBorder = boundIndex >= 2 && resultLine.boundInfo.status == 4;
    boundsInfo->GetBdsConf()[boundIndex] = border && !shortOfBorder ? 1 : 0;
    // A cut found earlier in the search is kept, not overwritten.
    cutInside = cutInside || shortOfBorder;
}

void SmallStepBoundAdjuster::ChooseFinalBdResult_Maxicode()
{
    int* conf = boundsInfo->GetBdsConf();
    conf[boundIndex] = JudgeBorderConf_Common(resultLine, boundIndex, &boundsInfo->GetBdsConfScore()[boundIndex]) ? 1 : 0;
    if (conf[boundIndex] != 1)
        return;
    // A confident line is tried once more one module along its left normal, and the shifted line
    // replaces it if that is a border too. Both ends must lie in the image before it is probed. No
    // score slot is passed for this second test.
    VT_LineSegmentEnhanced out(resultLine.startPoint, resultLine.endPoint);
    out.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, static_cast<int>(ModuleSize()));
    if (!PointInImage(out.startPoint) || !PointInImage(out.endPoint))
        return;
    BdProbeLineWithNeighbour probe(out, searchDirs[boundIndex], 2, binImage, 1);
    if (JudgeBorderConf_Common(probe, boundIndex, nullptr))
        resultLine = probe;
}

void SmallStepBoundAdjuster::ChooseFinalBdResult_QR()
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (area && area->GetValidQRPatternNumber() == 3 && (boundIndex == 1 || boundIndex == 2))
        ChooseBestBdForCompleteQR(boundIndex, resultLine, oriLine);
}

// Keeps the found line if it starts near the given one and has enough contrast. Otherwise it lays
// a new line parallel to two finder centres, cuts it at the neighbouring edges and refines it by
// rotation. If a cut fails, result stays as it was.
void SmallStepBoundAdjuster::ChooseBestBdForCompleteQR(int side, BdProbeLineWithNeighbour& result,
                                                       VT_LineSegmentEnhanced* given)
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (!area || !given || (side != 1 && side != 2))
        return;
    bool near = true;
    const float givenLength = given->GetRealLength();
    if (PointInImage(given->startPoint)) {
        const double d = PointDistance(given->startPoint, result.startPoint);
        // Near means within a tenth of the given length, so 20 pixels for 200. A given start
        // outside the image cannot be compared and leaves the contrast to decide.
        near = !(static_cast<int>(10.0 * d) > static_cast<int>(givenLength));
    }
    result.ProbeNeighbour3Lines();
    const BdParalProbeLineInfo& inner = result.ProbeLineInfo(kInner);
    const BdParalProbeLineInfo& outer = result.ProbeLineInfo(kOuter);
    const float contrast =
        (inner.ratioFirstHalf + inner.ratioSecondHalf) - (outer.ratioFirstHalf + outer.ratioSecondHalf);
    if (near && contrast >= 0.25f)
        return;

    // Side 1 takes its direction from patterns 0 and 3, side 2 from patterns 1 and 0; the given
    // line supplies the position.
    const QRLocationPattern& pa = area->qrFinderPatterns[(side + 3) % 4];
    const QRLocationPattern& pb = area->qrFinderPatterns[(side + 2) % 4];
    VT_LineSegmentEnhanced guide(VTPoint_<int>(static_cast<int>(pa.centerX), static_cast<int>(pa.centerY)),
                                 VTPoint_<int>(static_cast<int>(pb.centerX), static_cast<int>(pb.centerY)));
    if (side == 1)
        guide.TranslateToPoint(given->startPoint, LSPA_END_POINT);
    else
        guide.TranslateToPoint(given->endPoint, LSPA_START_POINT);
    VT_LineSegmentEnhanced* edges = area->GetEdges();
    VTPoint_<int> p1;
    VTPoint_<int> p2;
    // The value 0.1 goes to the corner where sides 1 and 2 meet, 0 to the other corner.
    if (!guide.CalcIntersectionOfTwoLines(edges[(side + 3) % 4], p1, imageWidth, imageHeight,
                                          side == 2 ? 0.1f : 0.0f) ||
        !guide.CalcIntersectionOfTwoLines(edges[(side + 1) % 4], p2, imageWidth, imageHeight,
                                          side == 1 ? 0.1f : 0.0f))
        return;
    BdProbeLineWithNeighbour placed(p1, p2, searchDirs[side], 0, binImage, 1);
    placed.ProbeNeighbour3Lines();

    const float moduleSize = area->qrFinderPatterns[side == 1 ? 1 : 3].moduleSize;
    const int g = std::max(1, static_cast<int>((0.1f * placed.GetRealLength() + 1.0f) / 5.0f));
    const int u = static_cast<int>(0.7f * g + 0.5f);
    int range = 0;
    int unit = u;
    if (moduleSize > 0.0f) {
        // The finer of two units is used, and range grows to keep the reach. For length 200, u is
        // 3; a module of 6 gives unit 2 and range 23, so 46 pixels against 3 * 15 = 45. Without a
        // module size range stays 0 and the placed line is taken unturned.
        const int patternUnit = std::max(1, static_cast<int>(moduleSize / 3.0f + 0.5f));
        if (patternUnit <= u) {
            range = static_cast<int>(u * 15.0f / patternUnit + 0.5f);
            unit = patternUnit;
        } else {
            range = 15;
        }
    }
    // The fixed end is the start for side 1 and the end for side 2, so the corner shared by both
    // sides is the one that moves.
    SearchForBestBoundLineByRotation(placed, side - 1, searchDirs[side], result, range, 1.0f, 3, unit);
}

// Works on the record's edge directly. The vertices are written back in either case; if the line
// was kept they are those of the edge itself.
void SmallStepBoundAdjuster::ChooseBestBdForCompleteQR(int side, VT_LineSegmentEnhanced* given)
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (!area)
        return;
    VT_LineSegmentEnhanced& edge = area->GetEdges()[side];
    BdProbeLineWithNeighbour line(edge, boundsInfo->searchDirs[side], minSpace, binImage, probeOffsetUnit);
    ChooseBestBdForCompleteQR(side, line, given);
    edge.SetVertices(line.startPoint, line.endPoint);
}

}  // namespace kjq
}  // namespace veltrosan
