// How the small-step search picks its next step from the judged line.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ostrune/VTLog.h"
#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

namespace veltrosan {
namespace kjq {

namespace {

// Turns the status of the probed line into the next move or ends the search. CalcNextIter checks
// the extension limits first, then applies the rule for the status, and last resolves moves that
// would undo the previous one. The rules share curAmount, where a positive step goes outward and a
// negative one inward, and return true once the search is finished. Step size shrinks as the
// search closes in, and the best line by pix score is remembered on the way as a fallback.
constexpr int kInner = 0;
constexpr int kOuter = 1;
constexpr int kSecondOuter = 5;

}  // namespace

// Returns true when the search is over, false when another iteration is to follow.
bool SmallStepBoundAdjuster::CalcNextIter()
{
    VTLog::m_instance.WriteTextLog(9, "CalcNextIter boundaryResult %d", curLine.boundInfo.status);
    movedFar = false;
    bool startFar = false;
    bool endFar = false;
    movedFar = CheckWhetherExtendTooFar(startFar, endFar);
    if (movedFar) {
        bool finished = HandleBoundLineThatExtendTooFar(startFar, endFar);
        // For DataMatrix sides 0 and 1 in these modes the limit does not end the search by itself.
        // The first result reached there is saved for ChooseFinalBdResult_DM to weigh, and the
        // status rule decides whether to go on.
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
    // Must come after the rules, since it compares the move they have just chosen with the
    // previous one and may replace it.
    if (HandleAdjustConflict())
        return true;
    // With no step, no turn and no target line the next iteration would probe the same line again,
    // so the best line is taken now.
    if (curAmount.step == 0 && curAmount.rotate == 0 && curAmount.targetLine[0] < 0) {
        ChooseCurrentBestBdLine();
        return true;
    }
    return false;
}

// Steps back inward. A minStepLimit of 30 marks a search whose first line was already outside:
// that one keeps its step here and halves it in CommonInsideRule, while a search that began inside
// halves it here.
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

// Steps outward, as content still lies outside the line.
void SmallStepBoundAdjuster::CommonInsideRule()
{
    if (minStepLimit == 30)
        HalveAdjustStep();
    curAmount.rotate = 0;
    curAmount.step = stepAmount;
    const int score = curLine.boundInfo.pixScore;
    const int best = pixBestLine.boundInfo.pixScore;
    // A slightly better line replaces the best only when that is over ten iterations old. With a
    // best of 100 from iteration 5, a score of 111 is recorded at once, 105 only from iteration
    // 16.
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
        // The format is a set of bits. The linear rule applies only if at least one bit is set and
        // none lies outside these three; a mixed or unknown format takes the common rule.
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

// Handles a line on a border: it follows a rotation hint first, then checks whether a better
// border may lie a step away, and otherwise finishes with the best line.
bool SmallStepBoundAdjuster::BoundaryRule()
{
    stepAmount = 1;
    VTLog::m_instance.WriteTextLog(9, "pixBestBdLine status %d, score %d", pixBestLine.boundInfo.status,
                                   pixBestLine.boundInfo.pixScore);
    const VtBoundLineInfo& state = curLine.boundInfo;
    const VtBoundLineInfo& best = pixBestLine.boundInfo;
    // Besides a score at least equal, an unhinted line above 150 replaces a best line that was not
    // on a border itself. Since best is a reference, the tests below then see the new line.
    if (state.pixScore >= best.pixScore ||
        (best.status != 1 && best.status != 4 && state.rotateHint == 0 && state.pixScore > 150))
        UpdatePixBestBdLine();
    if (state.rotateHint != 0) {
        curAmount.step = 0;
        // At a repeated position the same turn would lead round in a circle. A coarse turn is
        // first reduced to 1; after that the visited bits select a turn moving the start alone,
        // then the end alone.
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
        // A weak feature score sends sides 0 and 1 one pixel farther out, but not right after a
        // step of -1, which would bring back the line just left.
        if (boundIndex <= 1 && curLine.boundInfo.featureScore < 20 && 1 + prevAmount.step != 0) {
            curAmount.step = 1;
            curAmount.rotate = 0;
            return false;
        }
    }
    // Back from overshooting the edge, the first border may lie outside a
    // slanted edge's stairs, its inside thin, while the best line so far has
    // content outside: the lines between them come first.
    if (prevAmount.step < 0 && best.status == 2 && state.pixScore < best.pixScore &&
        PointDistance(curLine.CalcMiddlePointCoord(), pixBestLine.CalcMiddlePointCoord()) > 1.5) {
        curAmount.step = -1;
        curAmount.rotate = 0;
        return false;
    }
    ChooseCurrentBestBdLine();
    return true;
}

// A step of 8 becomes 4, 2, 1. From then on minStepCount counts instead, and a count above 0 lets
// HandleAdjustConflict treat a reversal as a conflict.
void SmallStepBoundAdjuster::HalveAdjustStep()
{
    if (stepAmount < 2)
        ++minStepCount;
    else
        stepAmount >>= 1;
}

// Budget and middle limits return with both flags false, meaning the whole line is too far; the
// flags are set just by the deviation of an original end.
bool SmallStepBoundAdjuster::CheckWhetherExtendTooFar(bool& startFar, bool& endFar)
{
    startFar = endFar = false;
    const VTPoint_<int>& mid = curLine.CalcMiddlePointCoord();
    bool middleFar = false;
    // With a middle limit set, distance counts in every direction from the original line. Without
    // one, only the way along the search direction from the initial edge counts.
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
    // A negative limit switches the test off. The distance is cut to whole pixels, so 5.9 still
    // passes a limit of 5.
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
        // The middle limit is widened before giving up: with 40 and an axis limit of 100 it goes
        // to 80, then 100, and the search continues each time.
        if (maxMiddleExtend < maxAxisExtend) {
            maxMiddleExtend = std::min(maxAxisExtend, 2 * maxMiddleExtend);
            return ApplyStatusRule();
        }
        // An outside line may still step back, since that leads away from the limit.
        if (status == 3) {
            OutsideRule();
            return false;
        }
        // A DataMatrix solid side moves a module at most per search: cut off
        // with content outside, or on the solid run, and no border seen, every
        // line so far lies inside, the last one nearest the border.
        if (LocatedFormat() == LBF_DATAMATRIX && boundIndex >= 2 && (status == 2 || status == 4) &&
            !(pixBestLine.boundInfo.pixScore > 0 && pixBestLine.boundInfo.status == 1)) {
            cutInside = true;
            UpdateBoundLineResult(curLine);
            return true;
        }
        ChooseCurrentBestBdLine();
        return true;
    }
    // When one end alone has strayed, a turn can bring it back where a shift would move both ends.
    // The turn is set as 1 or -1 here and multiplied by rotateStep below.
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
    // Reversing at the smallest step means the border lies between two neighbouring lines, so
    // shifting cannot settle it. The wider product cannot overflow.
    if (minStepCount > 0 && static_cast<long long>(curAmount.step) * prevAmount.step < 0) {
        const BdParalProbeLineInfo& outer =
            curLine.AlreadyProbe(kSecondOuter) ? curLine.ProbeLineInfo(kSecondOuter) : curLine.ProbeLineInfo(kOuter);
        int sense = 0;
        // The fuller outer half decides the turn. The margin of 0.02 ignores tiny amounts: 0.20
        // against 0.10 exceeds 0.17 and turns, 0.02 against 0.01 does not reach 0.035. The inner
        // halves decide if neither side prevails.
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
        // Even halves leave nothing to turn, so the search ends. On sides 0 and 2 a weak line
        // gives way to the best one: 120 loses to 150, as it is below 130.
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
    // A hint against the previous turn would swing back and forth. Each conflict takes the next
    // way out: turn step 1, the end alone, the start alone, and then the best line ends the
    // search.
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

}  // namespace kjq
}  // namespace veltrosan
