#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kInner = 0;
constexpr int kOuter = 1;
constexpr int kSecondOuter = 5;

int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

}  // namespace

double SmallStepBoundAdjuster::PointDistance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

SmallStepBoundAdjuster::SmallStepBoundAdjuster(AreaBoundsInfo* info, const VTMatrix* binaryImage)
    : BdAdjusterBase(info, binaryImage)
{
    VT_LineSegmentEnhanced* edges = info->GetEdges();
    for (int i = 0; i < 4; ++i) {
        searchDirs[i] = info->searchDirs[i];
        initEdgeLengths[i] = static_cast<int>(edges[i].GetRealLength());
    }
}

bool SmallStepBoundAdjuster::PointInImage(const VTPoint_<int>& p) const
{
    return p.x >= 0 && p.y >= 0 && p.x < imageWidth && p.y < imageHeight;
}

void SmallStepBoundAdjuster::Reset()
{
    InitStepAdjustAmount(curAmount);
    outsideSeen = false;
    prevAmount.rotate = 0;
    stepBudgetIn = stepBudgetOut = 99999;
    startOutCount = endOutCount = lineLength = lineSpan = 0;
    maxChangeCountA = maxChangeCountB = 0;
    maxStartDeviation = maxEndDeviation = -1;
    pixBestLine.boundInfo.pixScore = 0;
    pixBestIter = 0;
    featureBestLine.boundInfo.featureScore = 0;
    const float m = ModuleSize();
    if (m > 0.0f)
        probeOffsetUnit = static_cast<int>(m / 20.0f);
    probeOffsetUnit = std::max(1, probeOffsetUnit);
    hasDmSavedLine = false;
    resultLine.SetVertices(VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
    maxIterCount = 999;
    textureChangeThreshold = -1;
}

int SmallStepBoundAdjuster::AdjustTargetBound(int side, int step, int maxStep)
{
    VT_LineSegmentEnhanced edge = boundsInfo->GetEdges()[side];
    return AdjustTargetBoundSmallStep(edge, side, step, -1, -1, maxStep);
}

int SmallStepBoundAdjuster::AdjustTargetBoundSmallStep(VT_LineSegmentEnhanced& line, int side, int step,
                                                       int maxExtend, int rotate, int maxStep)
{
    Reset();
    boundIndex = side;
    for (int i = 0; i < 4; ++i)
        searchDirs[i] = boundsInfo->searchDirs[i];
    oriLine = &line;
    oriStart = line.startPoint;
    oriEnd = line.endPoint;
    baseLine.SetVertices(oriStart, oriEnd);
    exactLine[0] = oriStart.x;
    exactLine[1] = oriStart.y;
    exactLine[2] = oriEnd.x;
    exactLine[3] = oriEnd.y;
    accumulatedStep = 0;
    stepAmount = step;
    maxStepAmount = maxStep < 1 ? step : maxStep;

    const SearchDirection dir = searchDirs[side];
    axisSign = (dir & 1) ? 1 : -1;
    const int dx = oriEnd.x - oriStart.x;
    const int dy = oriEnd.y - oriStart.y;
    if (dir == SD_UP || dir == SD_DOWN) {
        moveAxis = 1;
        axisSlope = dx == 0 ? 0.0 : static_cast<double>(dy) / dx;
        lineLength = std::abs(dx);
        lineSpan = std::abs(dy);
    } else {
        moveAxis = 0;
        axisSlope = dy == 0 ? 0.0 : static_cast<double>(dx) / dy;
        lineLength = std::abs(dy);
        lineSpan = std::abs(dx);
    }
    // The left normal is outward for the clockwise sides of a zone; a single
    // line of a record without zone may run either way, so its search
    // direction decides.
    {
        const int ox = dir == SD_LEFT ? -1 : (dir == SD_RIGHT ? 1 : 0);
        const int oy = dir == SD_UP ? -1 : (dir == SD_DOWN ? 1 : 0);
        normalSign_ = dy * ox - dx * oy >= 0 ? 1 : -1;
    }
    const double t = 0.22 * lineLength;
    orientationTolerance_ = t <= 3.0 ? 3 : static_cast<int>(t);
    if (lineSpan > lineLength)
        orientationTolerance_ += lineSpan - lineLength;
    slowDownDistance_ = std::min(static_cast<int>(0.35 * lineLength), 10 * step);
    rotationLimit_ = GetLocalizationMode() == 4 ? 30 : 15;
    minStepCount = 0;
    minStepLimit = 25;
    rotateStep = rotate >= 1 ? rotate : CalRotateStep(side);
    repeatCount = visitedRotations = 0;
    canMoveEndPoint = canMoveStartPoint = true;
    triedRotations_.clear();
    CalcMinSpace();
    restartThreshold_ = std::max(10, 2 * minSpace);
    LimitMaxExtendDistance(maxExtend);
    iterCount = 0;
    borderResets_ = rotatingIters_ = denseCount_ = denseDistance_ = denseSavedStep_ = positiveRun_ = movement_ = 0;
    slowedDown_ = false;

    RunSearch();

    ChooseFinalBdResult();
    VT_LineSegmentEnhanced& edge = boundsInfo->GetEdges()[side];
    edge.SetVertices(resultLine.startPoint, resultLine.endPoint);
    boundsInfo->GetBdsConfScore()[side] = resultLine.boundInfo.pixScore;
    VTLog::m_instance.WriteTextLog(
        5, "boundlineResult (%d, %d) (%d, %d), oriLine (%d,%d)(%d,%d), iterCount %d, boundId %d, codeArea format %d",
        resultLine.startPoint.x, resultLine.startPoint.y, resultLine.endPoint.x, resultLine.endPoint.y, oriStart.x,
        oriStart.y, oriEnd.x, oriEnd.y, iterCount, side, LocatedFormat());
    const VTPoint_<int> a((oriStart.x + oriEnd.x) >> 1, (oriStart.y + oriEnd.y) >> 1);
    return static_cast<int>(PointDistance(a, edge.CalcMiddlePointCoord()));
}

bool SmallStepBoundAdjuster::IsLineMatchSearchDir(const BdProbeLineWithNeighbour& line) const
{
    const int dx = std::abs(line.endPoint.x - line.startPoint.x);
    const int dy = std::abs(line.endPoint.y - line.startPoint.y);
    const SearchDirection dir = searchDirs[boundIndex];
    if (dir == SD_UP || dir == SD_DOWN)
        return dy < dx + orientationTolerance_;
    return dx < dy + orientationTolerance_;
}

// The iterations; returns when the search ends, with resultLine chosen.
bool SmallStepBoundAdjuster::RunSearch()
{
    const VTPoint_<int> oriMiddle((oriStart.x + oriEnd.x) >> 1, (oriStart.y + oriEnd.y) >> 1);
    VT_LineSegmentEnhanced prevLine(oriStart, oriEnd);
    while (iterCount < maxIterCount) {
        ++iterCount;
        CalCurrentIterBdLine();

        VTPoint_<int> s = curLine.startPoint;
        VTPoint_<int> e = curLine.endPoint;
        bool pushed = false;
        if ((s.x < 1 && e.x < 1) || (s.y < 1 && e.y < 1)) {
            if (e.x > 0)
                s.y = e.y = 1;
            else if (s.x < 1)
                s.x = e.x = 1;
            else
                s.y = e.y = 1;
            pushed = true;
        }
        if ((s.x >= imageWidth - 1 && e.x >= imageWidth - 1) || (s.y >= imageHeight - 1 && e.y >= imageHeight - 1)) {
            if (std::min(s.x, e.x) < imageWidth - 1)
                s.y = e.y = imageHeight - 2;
            else
                s.x = e.x = imageWidth - 2;
            pushed = true;
        }
        if (pushed) {
            curLine.Reset(s, e, searchDirs[boundIndex], curLine.neighbourOffset, binImage, probeOffsetUnit);
            ++borderResets_;
        }

        if ((startOutCount > 49 && endOutCount > 49) || !IsLineMatchSearchDir(curLine) || borderResets_ > 5) {
            ChooseCurrentBestBdLine();
            return true;
        }
        curKey_ = GetLinePosId(curLine.startPoint, curLine.endPoint);
        auto found = triedRotations_.find(curKey_);
        if (found == triedRotations_.end()) {
            triedRotations_[curKey_] = 0;
            repeatCount = 0;
            visitedRotations = 0;
        } else {
            if (++repeatCount >= 2) {
                ChooseCurrentBestBdLine();
                return true;
            }
            visitedRotations = found->second;
        }
        if (PointDistance(curLine.CalcMiddlePointCoord(), oriMiddle) > 2.0)
            movedFar = true;

        CalLineBoundStatus(curLine, boundIndex);
        VTLog::m_instance.WriteTextLog(9, "currentBdLine no %d, (%d,%d)(%d,%d), status %d, pix score %d",
                                       iterCount - 1, curLine.startPoint.x, curLine.startPoint.y, curLine.endPoint.x,
                                       curLine.endPoint.y, curLine.boundInfo.status, curLine.boundInfo.pixScore);
        const BdParalProbeLineInfo& outer = curLine.ProbeLineInfo(kOuter);
        maxChangeCountA = std::max(maxChangeCountA, outer.changesFirstHalf);
        maxChangeCountB = std::max(maxChangeCountB, outer.changesSecondHalf);
        const float outerDensity = outer.ratioFirstHalf + outer.ratioSecondHalf;

        if (!slowedDown_ && std::abs(movement_) >= slowDownDistance_) {
            slowedDown_ = true;
            stepAmount = (stepAmount >= -9 && stepAmount <= 9) ? 2 : stepAmount / 5;
        }

        bool finished = CalcNextIter();
        if (!finished) {
            if (rotatingIters_ > rotationLimit_ || minStepCount > minStepLimit || iterCount >= maxIterCount) {
                ChooseCurrentBestBdLine();
                finished = true;
            } else if (outerDensity > 1.6f) {
                if (denseCount_ == 0) {
                    denseSavedStep_ = accumulatedStep;
                    restartLine = prevLine;
                } else {
                    denseDistance_ += prevAmount.step;
                }
                ++denseCount_;
                if (denseCount_ > 10 && std::abs(denseDistance_) > restartThreshold_) {
                    if (minSpace < 2) {
                        ChooseCurrentBestBdLine();
                        finished = true;
                    } else {
                        stepAmount = std::max(1, stepAmount / 2);
                        minSpace /= 2;
                        JumpToLine(restartLine);
                        accumulatedStep = denseSavedStep_;
                        denseCount_ = 0;
                        denseDistance_ = 0;
                    }
                }
            } else {
                denseCount_ = 0;
                denseDistance_ = 0;
            }
        }
        if (finished)
            return true;

        if (curAmount.rotate != 0) {
            ++rotatingIters_;
            if (curAmount.rotate == 1 || curAmount.rotate == -1) {
                const int bit = (curAmount.moveStart && curAmount.moveEnd) ? 1 : (curAmount.moveStart ? 2 : 4);
                triedRotations_[curKey_] |= bit;
            }
        }
        if (curAmount.step >= 1) {
            if (++positiveRun_ >= 8) {
                if (2 * stepAmount < maxStepAmount)
                    stepAmount *= 2;
                positiveRun_ = 0;
            }
        } else {
            positiveRun_ = 0;
        }
        VTLog::m_instance.WriteTextLog(9, "currentStep step %d, rotate %d", curAmount.step, curAmount.rotate);
        prevAmount = curAmount;
        prevLine.SetVertices(curLine.startPoint, curLine.endPoint);
        movement_ += curAmount.step;
    }
    ChooseCurrentBestBdLine();
    return true;
}

void SmallStepBoundAdjuster::JumpToLine(const VT_LineSegmentEnhanced& line)
{
    curAmount.step = 0;
    curAmount.rotate = 0;
    curAmount.targetLine[0] = line.startPoint.x;
    curAmount.targetLine[1] = line.startPoint.y;
    curAmount.targetLine[2] = line.endPoint.x;
    curAmount.targetLine[3] = line.endPoint.y;
}

void SmallStepBoundAdjuster::CalCurrentIterBdLine()
{
    if (curAmount.targetLine[0] >= 0) {
        for (int i = 0; i < 4; ++i)
            exactLine[i] = curAmount.targetLine[i];
    } else {
        const int step = curAmount.step;
        stepBudgetIn += step;
        stepBudgetOut -= step;
        if (step != 0) {
            accumulatedStep += step;
            VT_LineSegmentEnhanced moved = baseLine;
            moved.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, normalSign_ * accumulatedStep);
            const VTPoint_<int> s(static_cast<int>(exactLine[0]), static_cast<int>(exactLine[1]));
            const VTPoint_<int> e(static_cast<int>(exactLine[2]), static_cast<int>(exactLine[3]));
            if (moved.startPoint != s || moved.endPoint != e) {
                exactLine[0] = moved.startPoint.x;
                exactLine[1] = moved.startPoint.y;
                exactLine[2] = moved.endPoint.x;
                exactLine[3] = moved.endPoint.y;
            } else {
                const double amount = static_cast<double>(step) * axisSign;
                const int along = moveAxis == 0 ? 0 : 1;
                exactLine[along] += amount;
                exactLine[along + 2] += amount;
                exactLine[1 - along] -= axisSlope * amount;
                exactLine[3 - along] -= axisSlope * amount;
            }
        }
        if (curAmount.rotate != 0 && (curAmount.moveStart || curAmount.moveEnd)) {
            double px, py, r;
            const double lx = exactLine[2] - exactLine[0];
            const double ly = exactLine[3] - exactLine[1];
            const double length = std::sqrt(lx * lx + ly * ly);
            if (curAmount.moveStart && curAmount.moveEnd) {
                px = (exactLine[0] + exactLine[2]) * 0.5;
                py = (exactLine[1] + exactLine[3]) * 0.5;
                r = length * 0.5;
            } else if (curAmount.moveStart) {
                px = exactLine[2];
                py = exactLine[3];
                r = length;
            } else {
                px = exactLine[0];
                py = exactLine[1];
                r = length;
            }
            const double t = curAmount.rotate / 2.0;
            // A chord longer than the circle's diameter has no angle: the line
            // stays where it is.
            if (r > 0.0 && t * t <= r * r) {
                const double v = std::sqrt(r * r - t * t);
                const double co = (v * v - t * t) / (r * r);
                const double si = normalSign_ * 2.0 * t * v / (r * r);
                for (int k = 0; k < 4; k += 2) {
                    const double x = exactLine[k] - px;
                    const double y = exactLine[k + 1] - py;
                    exactLine[k] = px + x * co - y * si;
                    exactLine[k + 1] = py + x * si + y * co;
                }
                accumulatedStep = 0;
                baseLine.SetVertices(VTPoint_<int>(Round(exactLine[0]), Round(exactLine[1])),
                                     VTPoint_<int>(Round(exactLine[2]), Round(exactLine[3])));
            }
        }
    }
    const VTPoint_<int> s(Round(exactLine[0]), Round(exactLine[1]));
    const VTPoint_<int> e(Round(exactLine[2]), Round(exactLine[3]));
    if (!PointInImage(s))
        ++startOutCount;
    if (!PointInImage(e))
        ++endOutCount;

    int neighbour = minSpace;
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (area && LocatedFormat() == LBF_QR_CODE && minSpace > 1) {
        const QRLocationPattern& a = area->qrFinderPatterns[boundIndex];
        const QRLocationPattern& b = area->qrFinderPatterns[(boundIndex + 1) % 4];
        if ((a.moduleSize > 0.0f && PointDistance(s, a.corners[0]) <= minSpace) ||
            (b.moduleSize > 0.0f && PointDistance(e, b.corners[0]) <= minSpace))
            neighbour = 1;
    }
    curLine.Reset(s, e, searchDirs[boundIndex], neighbour, binImage, probeOffsetUnit);
    InitStepAdjustAmount(curAmount);
}

bool SmallStepBoundAdjuster::CalcNextIter()
{
    VTLog::m_instance.WriteTextLog(9, "CalcNextIter boundaryResult %d", curLine.boundInfo.status);
    movedFar = false;
    bool startFar = false;
    bool endFar = false;
    movedFar = CheckWhetherExtendTooFar(startFar, endFar);
    if (movedFar) {
        bool finished = HandleBoundLineThatExtendTooFar(startFar, endFar);
        if (finished && LocatedFormat() == LBF_DATAMATRIX && boundIndex <= 1 &&
            (GetLocalizationMode() == 2 || GetLocalizationMode() == 8)) {
            if (!hasDmSavedLine) {
                dmSavedLine = resultLine;
                hasDmSavedLine = true;
            }
            finished = ApplyStatusRule();
        }
        if (finished)
            return true;
    } else if (ApplyStatusRule()) {
        return true;
    }
    if (HandleAdjustConflict())
        return true;
    if (curAmount.step == 0 && curAmount.rotate == 0 && curAmount.targetLine[0] < 0) {
        ChooseCurrentBestBdLine();
        return true;
    }
    return false;
}

void SmallStepBoundAdjuster::OutsideRule()
{
    if (!outsideSeen) {
        outsideSeen = true;
        if (iterCount == 1)
            minStepLimit = 30;
    }
    if (minStepLimit != 30 && iterCount > 1)
        HalveAdjustStep();
    curAmount.rotate = 0;
    curAmount.step = -stepAmount;
}

void SmallStepBoundAdjuster::CommonInsideRule()
{
    if (minStepLimit == 30)
        HalveAdjustStep();
    curAmount.rotate = 0;
    curAmount.step = stepAmount;
    const int score = curLine.boundInfo.pixScore;
    const int best = pixBestLine.boundInfo.pixScore;
    if (score > 60 && score >= best && (score > best + 10 || iterCount > pixBestIter + 10))
        UpdatePixBestBdLine();
}

void SmallStepBoundAdjuster::UpdatePixBestBdLine()
{
    pixBestLine = curLine;
    pixBestIter = iterCount;
}

bool SmallStepBoundAdjuster::ApplyStatusRule()
{
    switch (curLine.boundInfo.status) {
    case 3: OutsideRule(); return false;
    case 2: {
        const int f = LocatedFormat();
        if (f == 0 || (f & ~(LBF_ONED | LBF_PDF417 | LBF_GS1_DATABAR)) != 0) {
            CommonInsideRule();
            return false;
        }
        return CalNextIterInSideCodeBoundary_1D();
    }
    case 4:
        if (LocatedFormat() == LBF_DATAMATRIX)
            return CalNextIterAtFeatureCodeBoundary_DM();
        return BoundaryRule();
    default: return BoundaryRule();
    }
}

bool SmallStepBoundAdjuster::BoundaryRule()
{
    stepAmount = 1;
    VTLog::m_instance.WriteTextLog(9, "pixBestBdLine status %d, score %d", pixBestLine.boundInfo.status,
                                   pixBestLine.boundInfo.pixScore);
    const VtBoundLineInfo& state = curLine.boundInfo;
    const VtBoundLineInfo& best = pixBestLine.boundInfo;
    if (state.pixScore >= best.pixScore ||
        (best.status != 1 && best.status != 4 && state.rotateHint == 0 && state.pixScore > 150))
        UpdatePixBestBdLine();
    if (state.rotateHint != 0) {
        curAmount.step = 0;
        if (repeatCount > 0) {
            if (rotateStep < 2) {
                if (visitedRotations & 1) {
                    if (!(visitedRotations & 2)) {
                        curAmount.moveStart = true;
                        curAmount.moveEnd = false;
                    } else if (!(visitedRotations & 4)) {
                        curAmount.moveStart = false;
                        curAmount.moveEnd = true;
                    }
                }
            } else {
                rotateStep = 1;
            }
        }
        curAmount.rotate = state.rotateHint * rotateStep;
        return false;
    }
    if (LocatedFormat() == LBF_DATAMATRIX) {
        CalcFeatureScore(curLine, boundIndex);
        if (boundIndex <= 1 && curLine.boundInfo.featureScore < 20 && 1 + prevAmount.step != 0) {
            curAmount.step = 1;
            curAmount.rotate = 0;
            return false;
        }
    }
    ChooseCurrentBestBdLine();
    return true;
}

void SmallStepBoundAdjuster::HalveAdjustStep()
{
    if (stepAmount < 2)
        ++minStepCount;
    else
        stepAmount >>= 1;
}

bool SmallStepBoundAdjuster::CheckWhetherExtendTooFar(bool& startFar, bool& endFar)
{
    startFar = endFar = false;
    const VTPoint_<int>& mid = curLine.CalcMiddlePointCoord();
    bool middleFar = false;
    if (maxMiddleExtend < 9999) {
        const VTPoint_<int> o((oriStart.x + oriEnd.x) >> 1, (oriStart.y + oriEnd.y) >> 1);
        middleFar = PointDistance(mid, o) > maxMiddleExtend;
    } else {
        const VTPoint_<int>& ref = boundsInfo->initEdges[boundIndex].CalcMiddlePointCoord();
        const int dx = mid.x - ref.x;
        const int dy = mid.y - ref.y;
        switch (searchDirs[boundIndex]) {
        case SD_LEFT: middleFar = std::abs(dx) > maxAxisExtend && dx < 0; break;
        case SD_RIGHT: middleFar = std::abs(dx) > maxAxisExtend && dx > 0; break;
        case SD_UP: middleFar = std::abs(dy) > maxAxisExtend && dy < 0; break;
        case SD_DOWN: middleFar = std::abs(dy) > maxAxisExtend && dy > 0; break;
        default: break;
        }
    }
    if (stepBudgetIn <= 0)
        return true;
    if (stepBudgetOut <= 0 || middleFar)
        return true;
    bool far = false;
    if (maxStartDeviation >= 0 && static_cast<int>(std::fabs(curLine.CalcDistanceToPoint(oriStart))) > maxStartDeviation) {
        startFar = true;
        far = true;
    }
    if (maxEndDeviation >= 0 && static_cast<int>(std::fabs(curLine.CalcDistanceToPoint(oriEnd))) > maxEndDeviation) {
        endFar = true;
        far = true;
    }
    return far;
}

bool SmallStepBoundAdjuster::HandleBoundLineThatExtendTooFar(bool startFar, bool endFar)
{
    const int status = curLine.boundInfo.status;
    if (startFar == endFar) {
        if (maxMiddleExtend < maxAxisExtend) {
            maxMiddleExtend = std::min(maxAxisExtend, 2 * maxMiddleExtend);
            return ApplyStatusRule();
        }
        if (status == 3) {
            OutsideRule();
            return false;
        }
        ChooseCurrentBestBdLine();
        return true;
    }
    const int side = curLine.CalcPointPositionStatus(startFar ? oriStart : oriEnd, 1);
    const int sense = startFar ? 1 : -1;
    bool finished = false;
    if (side == 3 && status == 3) {
        curAmount.step = 0;
        curAmount.rotate = sense;
    } else if (side == 1 && status == 2) {
        curAmount.step = 0;
        curAmount.rotate = -sense;
    } else {
        finished = ApplyStatusRule();
    }
    curAmount.rotate *= rotateStep;
    return finished;
}

bool SmallStepBoundAdjuster::HandleAdjustConflict()
{
    if (minStepCount > 0 && static_cast<long long>(curAmount.step) * prevAmount.step < 0) {
        const BdParalProbeLineInfo& outer =
            curLine.AlreadyProbe(kSecondOuter) ? curLine.ProbeLineInfo(kSecondOuter) : curLine.ProbeLineInfo(kOuter);
        int sense = 0;
        if (outer.ratioFirstHalf > 1.5f * outer.ratioSecondHalf + 0.02f) {
            sense = 1;
        } else if (outer.ratioSecondHalf > 1.5f * outer.ratioFirstHalf + 0.02f) {
            sense = -1;
        } else {
            const BdParalProbeLineInfo& inner = curLine.ProbeLineInfo(kInner);
            if (inner.ratioFirstHalf > inner.ratioSecondHalf)
                sense = 1;
            else if (inner.ratioFirstHalf < inner.ratioSecondHalf)
                sense = -1;
        }
        if (sense == 0) {
            const int score = curLine.boundInfo.pixScore;
            if ((boundIndex == 0 || boundIndex == 2) && score <= 150 && score < pixBestLine.boundInfo.pixScore - 20)
                UpdateBoundLineResult(pixBestLine);
            else
                UpdateBoundLineResult(curLine);
            return true;
        }
        curAmount.step = 0;
        curAmount.rotate = sense * rotateStep;
    }
    const int hint = curLine.boundInfo.rotateHint;
    if (static_cast<long long>(prevAmount.rotate) * hint < 0) {
        curAmount.step = 0;
        curAmount.rotate = hint * rotateStep;
        if (rotateStep > 1) {
            rotateStep = 1;
            curAmount.rotate = hint;
        } else if (canMoveEndPoint) {
            canMoveEndPoint = false;
            curAmount.moveStart = false;
            curAmount.moveEnd = true;
        } else if (canMoveStartPoint) {
            canMoveStartPoint = false;
            curAmount.moveStart = true;
            curAmount.moveEnd = false;
        } else {
            ChooseCurrentBestBdLine();
            return true;
        }
    }
    return false;
}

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
    if (maxExtend >= 1) {
        maxAxisExtend = maxMiddleExtend = maxExtend;
    } else {
        maxAxisExtend = maxMiddleExtend = 9999;
        VT_LineSegmentEnhanced* edges = boundsInfo->GetEdges();
        if (f == LBF_GS1_DATABAR || f == LBF_PDF417) {
            // no limit
        } else if (IsSimilar1DBarcodeFormat(boundsInfo->GetCodeAreaLocatedFormat())) {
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
            if (d <= 0.0f)
                d = std::max(1.0f, static_cast<float>(static_cast<int>(std::max(edges[2].GetRealLength(),
                                                                                  edges[3].GetRealLength())) /
                                                      14));
            int limit = 0;
            if (boundIndex <= 1) {
                const int neighbour = boundIndex == 0 ? 3 : 2;
                if (boundsInfo->GetBdsConf()[neighbour] != 0) {
                    VT_LineSegmentEnhanced edge = edges[neighbour];
                    if (boundIndex == 1)
                        edge.SwapVertices();
                    if (edge.GetPixelLength() >= 2) {
                        const VTPoint_<int> p = ExtendSolidBorderToEnd(edge, d, binImage, neighbour);
                        VTPoint_<int> q;
                        if (!edge.CalcIntersectionOfTwoLines(edges[boundIndex], q, -1, -1, 0.0f))
                            q = edge.endPoint;
                        const double pq = PointDistance(p, q);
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
            int expected = ((side - other) * 90 + edges[other].CalcAngle() % 360) % 360;
            if (expected < 0)
                expected += 360;
            const int diff = expected - edges[side].CalcAngle() % 360;
            VT_LineSegmentEnhanced turned = edges[side];
            turned.Rotate(LSPA_MIDDLE_POINT, diff);
            const float d = std::fabs(turned.CalcDistanceToPoint(edges[side].startPoint));
            if (!(static_cast<int>(d) < 18 || (diff >= -9 && diff <= 9)))
                result = static_cast<int>(d / 6.0f);
        }
    }
    return std::max(1, result);
}

void SmallStepBoundAdjuster::UpdateBoundLineResult(const BdProbeLineWithNeighbour& line)
{
    resultLine = line;
    const int bestFeature = featureBestLine.boundInfo.featureScore;
    if (bestFeature < 51)
        return;
    if (resultLine.boundInfo.featureScore < 0)
        CalcFeatureScore(resultLine, boundIndex);
    if (resultLine.boundInfo.featureScore >= bestFeature)
        return;
    double t = 3.0;
    if (featureBestLine.boundInfo.featureSpacing > 0.0f)
        t = featureBestLine.boundInfo.featureSpacing;
    else if (ModuleSize() > 0.0f)
        t = std::max(3.0f, ModuleSize());
    if (PointDistance(resultLine.CalcMiddlePointCoord(), featureBestLine.CalcMiddlePointCoord()) <= t)
        resultLine.boundInfo.featureScore = bestFeature;
}

void SmallStepBoundAdjuster::ChooseCurrentBestBdLine()
{
    const int pix = pixBestLine.boundInfo.pixScore;
    const int feature = featureBestLine.boundInfo.featureScore;
    if (pix <= 0)
        UpdateBoundLineResult(feature > 0 ? featureBestLine : curLine);
    else if (feature > 0 && feature / 2.0f > pixBestLine.boundInfo.featureScore)
        UpdateBoundLineResult(featureBestLine);
    else
        UpdateBoundLineResult(pixBestLine);
}

void SmallStepBoundAdjuster::ChooseFinalBdResult()
{
    if (resultLine.startPoint.x < 0 && resultLine.endPoint.x < 0)
        resultLine = curLine;
    int* conf = boundsInfo->GetBdsConf();
    int* score = boundsInfo->GetBdsConfScore();
    const int f = LocatedFormat();
    if (f == LBF_QR_CODE) {
        ChooseFinalBdResult_QR();
        conf[boundIndex] = JudgeBorderConf_Common(resultLine, boundIndex, &score[boundIndex]) ? 1 : 0;
    } else if (f == LBF_MAXICODE) {
        ChooseFinalBdResult_Maxicode();
    } else if (f == LBF_DATAMATRIX) {
        ChooseFinalBdResult_DM();
    } else {
        conf[boundIndex] = JudgeBorderConf(resultLine, boundIndex, &score[boundIndex]) ? 1 : 0;
    }
}

bool SmallStepBoundAdjuster::CheckIfNeedAdjust(int side)
{
    const int f = LocatedFormat();
    if (f == LBF_QR_CODE || f == (LBF_QR_CODE | LBF_MICRO_QR))
        return CheckIfNeedAdjust_QR(side);
    return boundsInfo->GetBdsConf()[side] != BCS_CONFIRMED &&
           (boundsInfo->GetEdges()[side].GetRealLength() > 15.0f || GetLocalizationMode() == 16);
}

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
    return JudgeBorderConf(line, side, score) ? 1 : 0;
}

}  // namespace kjq
}  // namespace veltrosan
