#pragma once

#include <array>
#include <utility>
#include <vector>

#include "scanlocators/bounds/BdAdjusterBase.h"
#include "scanlocators/bounds/StepAdjustAmount.h"

namespace veltrosan {
namespace kjq {

// Moves one border of a code area in small translations and rotations until
// it lies on the code's boundary, then writes the best line seen, its
// confidence and its pix score into the bound record. Works on records
// without zone too (a single line and a direction). The record and the image
// belong to the caller.
class VT_API SmallStepBoundAdjuster : public BdAdjusterBase {
public:
    SmallStepBoundAdjuster(AreaBoundsInfo* info, const VTMatrix* binaryImage);
    ~SmallStepBoundAdjuster() override = default;

    void Reset();
    // Adjusts the record's current edge of the side; returns how far the
    // edge's middle moved (whole pixels).
    int AdjustTargetBound(int boundIndex, int step, int maxStep);
    // The same from any line. maxExtend < 1: limits by format; rotateStep
    // < 1: computed; maxStep < 1: step.
    int AdjustTargetBoundSmallStep(VT_LineSegmentEnhanced& line, int boundIndex, int step, int maxExtend,
                                   int rotateStep, int maxStep);
    bool CheckIfNeedAdjust(int boundIndex);
    // 1 when the record's edge of the side is a confident border, else 0.
    int JudgeBoundConf(int boundIndex, int* score);

    // QR with three finder patterns: sides 1 and 2 re-placed from the
    // patterns when the search strayed.
    void ChooseBestBdForCompleteQR(int side, BdProbeLineWithNeighbour& result, VT_LineSegmentEnhanced* oriLine);
    void ChooseBestBdForCompleteQR(int side, VT_LineSegmentEnhanced* oriLine);
    // Turns the line about its fixed end (0 start, 1 end) by offsets of the
    // free end in -range..range steps; best receives the best-scoring line.
    float SearchForBestBoundLineByRotation(BdProbeLineWithNeighbour& line, int fixedEnd, SearchDirection dir,
                                           BdProbeLineWithNeighbour& best, int range, float stepFactor, int weight,
                                           int unit);
    // Inner minus outer content, the second half weighted.
    float CalcProbeLineScore(BdProbeLineWithNeighbour& line, int weight);
    bool CheckIfNeedAdjust_QR(int side);
    void LimitMaxExtendDistance_QR();

    SearchDirection searchDirs[4];
    int boundIndex = -1;
    VT_LineSegmentEnhanced* oriLine = nullptr;
    int stepAmount = 1;
    int maxStepAmount = 1;
    int rotateStep = 1;
    bool canMoveEndPoint = true;
    bool canMoveStartPoint = true;
    StepAdjustAmount curAmount;
    StepAdjustAmount prevAmount;
    int stepBudgetIn = 99999;
    int stepBudgetOut = 99999;
    int axisSign = 1;
    double axisSlope = 0.0;
    int moveAxis = 1;  // 0 x, 1 y
    double exactLine[4] = {0, 0, 0, 0};
    int accumulatedStep = 0;
    VT_LineSegmentEnhanced baseLine;
    VTPoint_<int> oriStart;
    VTPoint_<int> oriEnd;
    BdProbeLineWithNeighbour curLine;
    int minSpace = 1;
    int startOutCount = 0;
    int endOutCount = 0;
    int lineLength = 0;
    int lineSpan = 0;
    BdProbeLineWithNeighbour resultLine;
    BdProbeLineWithNeighbour pixBestLine;
    int pixBestIter = 0;
    BdProbeLineWithNeighbour featureBestLine;
    BdProbeLineWithNeighbour dmSavedLine;
    bool hasDmSavedLine = false;
    VT_LineSegmentEnhanced restartLine;
    bool outsideSeen = false;
    int iterCount = 0;
    int maxIterCount = 999;
    int minStepCount = 0;
    int minStepLimit = 25;
    int maxChangeCountA = 0;
    int maxChangeCountB = 0;
    int maxAxisExtend = 9999;
    int maxMiddleExtend = 9999;
    int maxStartDeviation = -1;
    int maxEndDeviation = -1;
    int initEdgeLengths[4] = {0, 0, 0, 0};
    int probeOffsetUnit = 1;
    int repeatCount = 0;
    int visitedRotations = 0;
    // The last search reached its extension limit with content still
    // outside: the border lies farther out.
    bool cutInside = false;

protected:
    static double PointDistance(const VTPoint_<int>& a, const VTPoint_<int>& b);
    int GetLocalizationMode() const { return boundsInfo->GetLocalizationMode(); }
    // The search's own steps; the large-distance extension reuses them.
    void CalCurrentIterBdLine();
    // The next iteration goes to the line directly.
    void JumpToLine(const VT_LineSegmentEnhanced& line);
    bool CalcNextIter();
    bool ApplyStatusRule();
    void OutsideRule();
    void CommonInsideRule();
    bool BoundaryRule();
    void HalveAdjustStep();
    bool CheckWhetherExtendTooFar(bool& startFar, bool& endFar);
    bool HandleBoundLineThatExtendTooFar(bool startFar, bool endFar);
    bool HandleAdjustConflict();
    void CalcMinSpace();
    void LimitMaxExtendDistance(int maxExtend);
    int CalRotateStep(int side);
    void UpdatePixBestBdLine();
    void UpdateBoundLineResult(const BdProbeLineWithNeighbour& line);
    void ChooseCurrentBestBdLine();
    void ChooseFinalBdResult();
    bool IsLineMatchSearchDir(const BdProbeLineWithNeighbour& line) const;
    bool PointInImage(const VTPoint_<int>& p) const;

    // Format rules.
    bool CalNextIterInSideCodeBoundary_1D();
    bool CalNextIterAtFeatureCodeBoundary_DM();
    void ChooseFinalBdResult_DM();
    void ChooseFinalBdResult_Maxicode();
    void ChooseFinalBdResult_QR();

    bool RunSearch();

    int normalSign_ = 1;  // -1: the line's left normal points inward
    int orientationTolerance_ = 3;
    int slowDownDistance_ = 0;
    int rotationLimit_ = 15;
    int restartThreshold_ = 10;
    // The rotations tried at each position, keyed by the line's end points:
    // kept sorted by key in one list rather than a node per position.
    using LinePosition = std::array<int, 4>;
    using TriedRotations = std::pair<LinePosition, int>;
    std::vector<TriedRotations> triedRotations_;
    // The entry of the position, added with no rotation tried when absent.
    TriedRotations& TriedRotationsAt(const LinePosition& position, bool& added);
    // Probe lines of the searches' image, read while the adjuster lives: the
    // image does not change meanwhile.
    ProbeLineMeasureCache measures_;
    LinePosition curKey_{};
    int borderResets_ = 0;
    int rotatingIters_ = 0;
    int denseCount_ = 0;
    int denseDistance_ = 0;
    int denseSavedStep_ = 0;
    int positiveRun_ = 0;
    int movement_ = 0;
    bool slowedDown_ = false;
};

}  // namespace kjq
}  // namespace veltrosan
