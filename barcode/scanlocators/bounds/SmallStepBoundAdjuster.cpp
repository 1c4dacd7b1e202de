/*
 * Moves one side of a zone in small steps and turns until a probe line fits the border, then
 * stores that line and its confidence in the shared bounds record. A search is set up from the
 * side's line and direction, then iterates: the pending move in curAmount is applied to exactLine,
 * curLine is rebuilt from it, checked and scored, and the next move is chosen. Scored candidates
 * are kept as a pixel best and a feature best; when a limit is reached, one of them, or curLine,
 * becomes resultLine. State lives in members and is reset at the start of each search, so one
 * object handles one side at a time.
 */
#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "api/ZoneBorderMargin.h"
#include "ostrune/VTLog.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kOuter = 1;

// The cast truncates toward zero, so 7.5 gives 8, but -1.4 gives 0: on the low side a coordinate
// turns negative from -1.5 down.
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
    // These directions are copied again at the start of each search, so a later change in the
    // record is picked up there; the edge lengths are taken once, cut to whole pixels.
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

// Has to run before the set-up of a search, which fills lineLength, lineSpan and others cleared
// here. The zero scores mean "no best line yet" to ChooseCurrentBestBdLine, and the (-1, -1)
// vertices mean "no result yet" to ChooseFinalBdResult.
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
    // A twentieth of a module, at least one pixel: a module of 50 gives 2, one of 30 gives 1.
    // Without a module size the earlier unit stays, raised to 1 if it is lower.
    if (m > 0.0f)
        probeOffsetUnit = static_cast<int>(m / 20.0f);
    probeOffsetUnit = std::max(1, probeOffsetUnit);
    hasDmSavedLine = false;
    cutInside = false;
    resultLine.SetVertices(VTPoint_<int>(-1, -1), VTPoint_<int>(-1, -1));
    maxIterCount = 999;
    textureChangeThreshold = -1;
}

int SmallStepBoundAdjuster::AdjustTargetBound(int side, int step, int maxStep)
{
    // A copy of the edge is searched from; the record's own edge is replaced at the end of the
    // search.
    VT_LineSegmentEnhanced edge = boundsInfo->GetEdges()[side];
    return AdjustTargetBoundSmallStep(edge, side, step, -1, -1, maxStep);
}

// Returns how far the middle of the side moved, in pixels cut to an int. A rotate below 1 leaves
// the rotation step to CalRotateStep.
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
    // Without a maximum the starting step is the ceiling: the doubling in RunSearch can then only
    // win back speed lost by slowing down.
    maxStepAmount = maxStep < 1 ? step : maxStep;

    const SearchDirection dir = searchDirs[side];
    axisSign = (dir & 1) ? 1 : -1;
    const int dx = oriEnd.x - oriStart.x;
    const int dy = oriEnd.y - oriStart.y;
    if (dir == SD_UP || dir == SD_DOWN) {
        // Axis 1 is y: a side searched up or down moves in y, and its slope is dy over dx. For the
        // other sides the axes swap. A line without extent along its own axis gets slope 0 instead
        // of a division by zero.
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
        // Sign of the line's left normal against the search direction. Searching up with dx = 100,
        // dy = 0 gives 100, so 1; the same line run from right to left gives -100, so -1.
        normalSign_ = dy * ox - dx * oy >= 0 ? 1 : -1;
    }
    const double t = 0.22 * lineLength;
    orientationTolerance_ = t <= 3.0 ? 3 : static_cast<int>(t);
    // A line steeper than its direction suggests must still pass IsLineMatchSearchDir at the
    // start. Length 40 and span 60 give 8 + 20 = 28, and 60 < 40 + 28 holds.
    if (lineSpan > lineLength)
        orientationTolerance_ += lineSpan - lineLength;
    // With length 100 and step 2 the search slows down after min(35, 20) = 20 pixels.
    slowDownDistance_ = std::min(static_cast<int>(0.35 * lineLength), 10 * step);
    rotationLimit_ = GetLocalizationMode() == 4 ? 30 : 15;
    minStepCount = 0;
    minStepLimit = 25;
    rotateStep = rotate >= 1 ? rotate : CalRotateStep(side);
    repeatCount = visitedRotations = 0;
    canMoveEndPoint = canMoveStartPoint = true;
    triedRotations_.clear();
    CalcMinSpace();
    // Fixed here from the starting minSpace; when RunSearch halves minSpace, this threshold keeps
    // its value.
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
    // The searches of the sides start again and again from the same lines,
    // and their steps revisit the lines beside earlier positions.
    curLine.ShareMeasures(&measures_);
    // The search returns from many places; the destructor takes the shared measures off curLine on
    // each of them.
    struct Unshare {
        BdProbeLineWithNeighbour& line;
        ~Unshare() { line.ShareMeasures(nullptr); }
    } unshare{curLine};
    while (iterCount < maxIterCount) {
        ++iterCount;
        CalCurrentIterBdLine();

        VTPoint_<int> s = curLine.startPoint;
        VTPoint_<int> e = curLine.endPoint;
        bool pushed = false;
        const int m = ZoneBorderMargin(LocatedFormat());
        // A line with both ends in the margin is set onto its inner edge, parallel to the image
        // side. If both coordinates qualify, x wins: with m = 3, (1, 1)-(2, 2) becomes x = 3 and y
        // stays.
        if ((s.x < m && e.x < m) || (s.y < m && e.y < m)) {
            if (e.x > m - 1)
                s.y = e.y = m;
            else if (s.x < m)
                s.x = e.x = m;
            else
                s.y = e.y = m;
            pushed = true;
        }
        if ((s.x >= imageWidth - m && e.x >= imageWidth - m) || (s.y >= imageHeight - m && e.y >= imageHeight - m)) {
            if (std::min(s.x, e.x) < imageWidth - m)
                s.y = e.y = imageHeight - 1 - m;
            else
                s.x = e.x = imageWidth - 1 - m;
            pushed = true;
        }
        if (pushed) {
            // Only curLine is rebuilt; exactLine keeps the position outside, so the next step goes
            // on from there and may be pushed again. The sixth push ends the search.
            curLine.Reset(s, e, searchDirs[boundIndex], curLine.neighbourOffset, binImage, probeOffsetUnit);
            ++borderResets_;
        }

        if ((startOutCount > 49 && endOutCount > 49) || !IsLineMatchSearchDir(curLine) || borderResets_ > 5) {
            ChooseCurrentBestBdLine();
            return true;
        }
        curKey_ = {curLine.startPoint.x, curLine.startPoint.y, curLine.endPoint.x, curLine.endPoint.y};
        bool added = false;
        // The entry for this position is made here if it is new, so the rotation bits can be added
        // to it further down.
        const int tried = TriedRotationsAt(curKey_, added).second;
        if (added) {
            repeatCount = 0;
            visitedRotations = 0;
        } else {
            // Two revisits in a row end the search, as it is going round in circles; a new
            // position in between starts the count again.
            if (++repeatCount >= 2) {
                ChooseCurrentBestBdLine();
                return true;
            }
            visitedRotations = tried;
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
        // As FinishMeasure fills them, each ratio is at most 1, so the sum reaches 2 for a line
        // full of content; 0.9 and 0.8 give 1.7, which counts as dense below.
        const float outerDensity = outer.ratioFirstHalf + outer.ratioSecondHalf;

        if (!slowedDown_ && std::abs(movement_) >= slowDownDistance_) {
            slowedDown_ = true;
            // Done once per search and before the next move is chosen: a step of 20 becomes 4, one
            // of 9 becomes 2.
            stepAmount = (stepAmount >= -9 && stepAmount <= 9) ? 2 : stepAmount / 5;
        }

        // A true result ends the search without a choice here; if resultLine is still unset then,
        // ChooseFinalBdResult takes curLine.
        bool finished = CalcNextIter();
        if (!finished) {
            if (rotatingIters_ > rotationLimit_ || minStepCount > minStepLimit || iterCount >= maxIterCount) {
                ChooseCurrentBestBdLine();
                finished = true;
            } else if (outerDensity > 1.6f) {
                // The first dense line remembers the line before it as the place to return to;
                // later ones add the step that led to them.
                if (denseCount_ == 0) {
                    denseSavedStep_ = accumulatedStep;
                    restartLine = prevLine;
                } else {
                    denseDistance_ += prevAmount.step;
                }
                ++denseCount_;
                // Starting with minSpace 8 the threshold is 16: at steps of 2 the eleventh dense
                // line has covered 20, so the search returns to restartLine with step 1 and
                // minSpace 4. The halving bounds the restarts, since a minSpace below 2 ends the
                // search instead.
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
                // Bit 1 stands for turning about the middle, 2 for moving the start, 4 for moving
                // the end. The direction of the turn is not recorded.
                const int bit = (curAmount.moveStart && curAmount.moveEnd) ? 1 : (curAmount.moveStart ? 2 : 4);
                bool added = false;
                TriedRotationsAt(curKey_, added).second |= bit;
            }
        }
        if (curAmount.step >= 1) {
            if (++positiveRun_ >= 8) {
                // Eight forward steps in a row double the step while it stays below the maximum:
                // from 2 with a maximum of 10 it goes to 4 and 8, but not to 16.
                if (2 * stepAmount < maxStepAmount)
                    stepAmount *= 2;
                positiveRun_ = 0;
            }
        } else {
            positiveRun_ = 0;
        }
        VTLog::m_instance.WriteTextLog(9, "currentStep step %d, rotate %d", curAmount.step, curAmount.rotate);
        // Saved after the next move is chosen, so in the next iteration prevLine is the line left
        // behind and prevAmount the move away from it.
        prevAmount = curAmount;
        prevLine.SetVertices(curLine.startPoint, curLine.endPoint);
        movement_ += curAmount.step;
    }
    ChooseCurrentBestBdLine();
    return true;
}

// The list is kept sorted by position for the binary search. An insertion can move the entries, so
// the returned reference holds only until the next call that adds one.
SmallStepBoundAdjuster::TriedRotations& SmallStepBoundAdjuster::TriedRotationsAt(const LinePosition& position,
                                                                                  bool& added)
{
    const auto before = [](const TriedRotations& entry, const LinePosition& key) { return entry.first < key; };
    const auto at = std::lower_bound(triedRotations_.begin(), triedRotations_.end(), position, before);
    added = at == triedRotations_.end() || at->first != position;
    return added ? *triedRotations_.insert(at, {position, 0}) : *at;
}

// Replaces the pending move by an absolute position. CalCurrentIterBdLine recognises it by a start
// x of 0 or more, and the step is zeroed so that the jump does not count in movement_.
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
            // Translated from baseLine by the whole distance so far, not from the last position,
            // so the rounding of single steps does not add up.
            moved.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, normalSign_ * accumulatedStep);
            const VTPoint_<int> s(static_cast<int>(exactLine[0]), static_cast<int>(exactLine[1]));
            const VTPoint_<int> e(static_cast<int>(exactLine[2]), static_cast<int>(exactLine[3]));
            if (moved.startPoint != s || moved.endPoint != e) {
                exactLine[0] = moved.startPoint.x;
                exactLine[1] = moved.startPoint.y;
                exactLine[2] = moved.endPoint.x;
                exactLine[3] = moved.endPoint.y;
            } else {
                // The translated line fell on the same pixels, so exactLine is moved directly, at
                // right angles to the line. With slope 0.1 and an amount of 1 in y, x changes by
                // -0.1.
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
            // Moving both ends turns the line about its middle with half its length as radius;
            // moving one end turns it about the other with the full length.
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
                // The moved end travels a chord of rotate pixels, and sine and cosine follow from
                // half of it without an angle. Radius 100 and rotate 2 give t = 1, cosine 0.9998
                // and sine about 0.02, so the end shifts by 2. normalSign_ keeps the swing on the
                // same side of the search direction whichever way the line runs.
                const double v = std::sqrt(r * r - t * t);
                const double co = (v * v - t * t) / (r * r);
                const double si = normalSign_ * 2.0 * t * v / (r * r);
                for (int k = 0; k < 4; k += 2) {
                    const double x = exactLine[k] - px;
                    const double y = exactLine[k + 1] - py;
                    exactLine[k] = px + x * co - y * si;
                    exactLine[k + 1] = py + x * si + y * co;
                }
                // The turned line is the new base for later steps, so the distance from it starts
                // at 0.
                accumulatedStep = 0;
                baseLine.SetVertices(VTPoint_<int>(Round(exactLine[0]), Round(exactLine[1])),
                                     VTPoint_<int>(Round(exactLine[2]), Round(exactLine[3])));
            }
        }
    }
    const VTPoint_<int> s(Round(exactLine[0]), Round(exactLine[1]));
    const VTPoint_<int> e(Round(exactLine[2]), Round(exactLine[3]));
    // Counted before RunSearch pushes the line back from the border, and over the whole search,
    // not in a row.
    if (!PointInImage(s))
        ++startOutCount;
    if (!PointInImage(e))
        ++endOutCount;

    int neighbour = minSpace;
    KJQ_CodeArea* area = boundsInfo->codeArea;
    if (area && LocatedFormat() == LBF_QR_CODE && minSpace > 1) {
        const QRLocationPattern& a = area->qrFinderPatterns[boundIndex];
        const QRLocationPattern& b = area->qrFinderPatterns[(boundIndex + 1) % 4];
        // A start or end close to the first vertex of its corner's finder pattern narrows the
        // neighbour distance to 1. Side 3 ends at pattern 0; a pattern without module size is
        // passed over.
        if ((a.moduleSize > 0.0f && PointDistance(s, a.vertices[0]) <= minSpace) ||
            (b.moduleSize > 0.0f && PointDistance(e, b.vertices[0]) <= minSpace))
            neighbour = 1;
    }
    curLine.Reset(s, e, searchDirs[boundIndex], neighbour, binImage, probeOffsetUnit);
    // The move has been used up; blanked here, it cannot be applied a second time.
    InitStepAdjustAmount(curAmount);
}

void SmallStepBoundAdjuster::UpdateBoundLineResult(const BdProbeLineWithNeighbour& line)
{
    resultLine = line;
    const int bestFeature = featureBestLine.boundInfo.featureScore;
    // A weak feature line has no say: from 51 on, its score may be handed to a result close to it.
    if (bestFeature < 51)
        return;
    // A negative score means it has not been worked out for this line yet.
    if (resultLine.boundInfo.featureScore < 0)
        CalcFeatureScore(resultLine, boundIndex);
    if (resultLine.boundInfo.featureScore >= bestFeature)
        return;
    double t = 3.0;
    if (featureBestLine.boundInfo.featureSpacing > 0.0f)
        t = featureBestLine.boundInfo.featureSpacing;
    else if (ModuleSize() > 0.0f)
        t = std::max(3.0f, ModuleSize());
    // Only the score is taken over, not the position. The allowed distance is the feature spacing
    // if known, else the module size but at least 3: a module of 2.5 gives 3, one of 6 gives 6.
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
    // Still the vertices set by Reset: the search ended without choosing, so the last line
    // examined is used.
    if (resultLine.startPoint.x < 0 && resultLine.endPoint.x < 0)
        resultLine = curLine;
    int* conf = boundsInfo->GetBdsConf();
    int* score = boundsInfo->GetBdsConfScore();
    const int f = LocatedFormat();
    if (f == LBF_QR_CODE) {
        // Runs before the confidence is judged, so that the judgement sees resultLine as this step
        // leaves it.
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

}  // namespace kjq
}  // namespace veltrosan
