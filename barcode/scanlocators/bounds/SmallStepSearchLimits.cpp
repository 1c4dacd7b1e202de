// Set-up of one small-step search: neighbour spacing, how far the line may
// move, its rotation step; and which sides still need a search.

#include <algorithm>
#include <cmath>

#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

namespace veltrosan {
namespace kjq {

// Sets how far out the neighbour probe line lies; JudgeBoundConf hands the value to its
// BdProbeLineWithNeighbour. The float products are cut, not rounded: a module of 4.5 pixels gives
// 6 for Aztec and 4 for QR.
void SmallStepBoundAdjuster::CalcMinSpace()
{
    const int f = LocatedFormat();
    const float m = ModuleSize();
    const BarcodeFormatContainer& formats = boundsInfo->GetCodeAreaLocatedFormat();
    minSpace = 3;
    if (f == LBF_AZTEC) {
        minSpace = m > 0.0f ? static_cast<int>(1.5f * m) : 3;
    } else if (f & (LBF_QR_CODE | LBF_MICRO_QR)) {
        minSpace = m > 0.0f ? static_cast<int>(m) : 3;
    } else if (IsSimilarPDF417BarcodeFormat(formats)) {
        if (m > 0.0f) {
            minSpace = static_cast<int>(m * 0.5f);
        } else {
            const int sides[2] = {1, 3};
            minSpace = static_cast<int>(2.0f * std::max(1.0f, CalcSimilar1DModuleSize(sides, nullptr)));
        }
    } else if (IsSimilar1DBarcodeFormat(formats)) {
        minSpace = 1;
    } else {
        minSpace = m > 0.0f ? static_cast<int>(m * 0.5f) : 1;
    }
}

void SmallStepBoundAdjuster::LimitMaxExtendDistance(int maxExtend)
{
    const int f = LocatedFormat();
    const int mode = GetLocalizationMode();
    const bool dmByLines = f == LBF_DATAMATRIX && (mode == 2 || mode == 8);
    // A maxExtend of 1 or more wins over the format rules, which run only for 0 and below and
    // start from 9999.
    if (maxExtend >= 1) {
        maxAxisExtend = maxMiddleExtend = maxExtend;
    } else {
        maxAxisExtend = maxMiddleExtend = 9999;
        VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
        if (f == LBF_GS1_DATABAR || f == LBF_PDF417) {
            // no limit
        } else if (IsSimilar1DBarcodeFormat(boundsInfo->GetCodeAreaLocatedFormat())) {
            // Sides 1 and 3 keep 9999. For sides 0 and 2 the shortest of the starting and current
            // lengths of sides 1 and 3 counts, so a side that has grown since cannot widen the
            // limit: 90 gives 60 along the axis and 20 in the middle.
            if (boundIndex == 0 || boundIndex == 2) {
                const int m = std::min({initEdgeLengths[1], initEdgeLengths[3],
                                        static_cast<int>(edges[1].GetRealLength()),
                                        static_cast<int>(edges[3].GetRealLength())});
                maxAxisExtend = std::max(1, static_cast<int>(0.67 * m));
                maxMiddleExtend = std::max(1, maxAxisExtend / 3);
            }
        } else if (f == LBF_QR_CODE) {
            LimitMaxExtendDistance_QR();
        } else if (dmByLines) {
            float d = ModuleSize();
            // With no module size, the longer of edges 2 and 3 is divided by 14: 100 pixels give
            // 7.
            if (d <= 0.0f)
                d = std::max(1.0f, static_cast<float>(static_cast<int>(std::max(edges[2].GetRealLength(),
                                                                                  edges[3].GetRealLength())) /
                                                      14));
            int limit = 0;
            if (boundIndex <= 1) {
                const int neighbour = boundIndex == 0 ? 3 : 2;
                if (boundsInfo->GetBdsConf()[neighbour] != 0) {
                    VT_LineSegmentEnhanced edge = edges[neighbour];
                    // Edge 3 ends on side 0, but edge 2 starts on side 1. Swapping the local copy
                    // makes endPoint the end at the moved side in both cases.
                    if (boundIndex == 1)
                        edge.SwapVertices();
                    if (edge.GetPixelLength() >= 2) {
                        const VTPoint_<int> p = ExtendSolidBorderToEnd(edge, d, binImage, neighbour);
                        VTPoint_<int> q;
                        if (!edge.CalcIntersectionOfTwoLines(edges[boundIndex], q, -1, -1, 0.0f))
                            q = edge.endPoint;
                        const double pq = PointDistance(p, q);
                        // With d = 4, a gap of 10 pixels allows 10 and one of 2.5 allows 4. A gap
                        // below 1 leaves limit at 0, which the fallback below turns into three
                        // modules, 12.
                        if (static_cast<int>(pq) > 0)
                            limit = static_cast<int>(std::max<double>(d, pq));
                    }
                }
                if (limit == 0)
                    limit = static_cast<int>(3.0f * d);
            } else {
                limit = static_cast<int>(d);
            }
            maxAxisExtend = maxMiddleExtend = limit;
        }
    }
    if (dmByLines)
        maxIterCount = boundIndex >= 2 ? 100 : 300;
}

// Bounds how far each end of the side may wander, using the mean module size of the finder
// patterns. Every early return leaves both deviations as they were.
void SmallStepBoundAdjuster::LimitMaxExtendDistance_QR()
{
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (!area)
        return;
    const int valid = area->GetValidQRPatternNumber();
    if (valid < 1)
        return;
    float sum = 0.0f;
    int present = 0;
    for (const QRLocationPattern& p : area->qrFinderPatterns)
        if (p.moduleSize > 0.0f) {
            sum += p.moduleSize;
            ++present;
        }
    if (present == 0)
        return;
    const int a = MathUtils::round(sum / present);
    int limits[4];
    for (int i = 0; i < 4; ++i) {
        // With three patterns, corner 2 is where the searched sides 1 and 2 meet. For a = 4 the
        // limits are 4, 4, 20, 4, so side 1 may deviate 4 at its start and 20 at its end.
        if (valid == 3)
            limits[i] = i == 2 ? 5 * a : a;
        else
            limits[i] = area->qrFinderPatterns[i].moduleSize > 0.0f ? a : -1;
    }
    if (limits[boundIndex] > 0)
        maxStartDeviation = limits[boundIndex];
    if (limits[(boundIndex + 1) % 4] > 0)
        maxEndDeviation = limits[(boundIndex + 1) % 4];
}

// The step comes from the line's length, capped at 5, unless a confirmed side shows that this one
// is badly turned. The result is at least 1.
int SmallStepBoundAdjuster::CalRotateStep(int side)
{
    const int def = std::min(5, static_cast<int>(0.02 * lineLength));
    int other = -1;
    const int* conf = boundsInfo->GetBdsConf();
    for (int i = 0; i < 4; ++i)
        if (i != side && conf[i] == BCS_CONFIRMED) {
            other = i;
            break;
        }
    int result = def;
    if (other >= 0) {
        VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
        const float li = edges[other].GetRealLength();
        const float lo = edges[(other + 2) % 4].GetRealLength();
        if (!(side - other == 1 && std::fabs(li - lo) < 0.1f * li)) {
            // Each side turns 90 degrees on from the one before: with side 1 confirmed at 80
            // degrees, side 0 is expected at -90 + 80, wrapped to 350.
            int expected = ((side - other) * 90 + edges[other].CalcAngle() % 360) % 360;
            if (expected < 0)
                expected += 360;
            const int diff = expected - edges[side].CalcAngle() % 360;
            VT_LineSegmentEnhanced turned = edges[side];
            turned.Rotate(LSPA_MIDDLE_POINT, diff);
            // Distance from the old start point to the line turned about its middle, so it grows
            // with both length and angle error. Below 18 pixels or within 9 degrees the default
            // stands; 30 pixels give a step of 5.
            const float d = std::fabs(turned.CalcDistanceToPoint(edges[side].startPoint));
            if (!(static_cast<int>(d) < 18 || (diff >= -9 && diff <= 9)))
                result = static_cast<int>(d / 6.0f);
        }
    }
    return std::max(1, result);
}

bool SmallStepBoundAdjuster::CheckIfNeedAdjust(int side)
{
    // A Micro QR zone starts as its finder pattern, as a QR Code's does: at
    // 15 pixels and less the length test would never let it grow.
    if (IsQRorMicroQRBarcodeFormat(boundsInfo->GetCodeAreaLocatedFormat()))
        return CheckIfNeedAdjust_QR(side);
    return boundsInfo->GetBdsConf()[side] != BCS_CONFIRMED &&
           (boundsInfo->GetEdges()[side].GetRealLength() > 15.0f || GetLocalizationMode() == 16);
}

// With three valid patterns the confirmed state is not consulted: sides 1 and 2 are searched even
// if already confirmed, sides 0 and 3 are not.
bool SmallStepBoundAdjuster::CheckIfNeedAdjust_QR(int side)
{
    if (boundsInfo->codeArea && boundsInfo->codeArea->GetValidQRPatternNumber() == 3)
        return side == 1 || side == 2;
    return boundsInfo->GetBdsConf()[side] != BCS_CONFIRMED;
}

int SmallStepBoundAdjuster::JudgeBoundConf(int side, int* score)
{
    BdProbeLineWithNeighbour line(boundsInfo->GetEdges()[side], boundsInfo->searchDirs[side], minSpace, binImage,
                                  probeOffsetUnit);
    // The edge is where a search left it: its probe lines were mostly read
    // on the way.
    line.ShareMeasures(&measures_);
    return JudgeBorderConf(line, side, score) ? 1 : 0;
}

}  // namespace kjq
}  // namespace veltrosan
