#pragma once

#include <vector>

#include "falvex/VTMatrix.h"
#include "falvex/VT_Binary_Color.h"
#include "localization/BoundLineInfo.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "scanlocators/BoundTypes.h"

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;

// Finds the outer edge of a code near a given line: the line moves step by
// step across itself, tilts while one half looks further out than the other,
// and stops where the pixels one step inward are code and those one step
// outward are quiet zone. 255 is the code (target) value unless dark marks
// are searched. The class-level scores judge what lies along a border and
// keep no state; a detector object serves one search at a time.
class VT_API PixBoundDetector {
public:
    explicit PixBoundDetector(const VTMatrix* image);
    virtual ~PixBoundDetector() = default;
    PixBoundDetector(const PixBoundDetector&) = delete;
    PixBoundDetector& operator=(const PixBoundDetector&) = delete;

    // Inputs the owner hands over before every search.
    void SetSearchInputs(const void* extra, KJQ_CodeArea* zone, float extendLimit, int mode, int boundIndex);

    // Always true and always sets result. score: mean inward ratio of the
    // final line; isGood: JudgeIsGoodBound. reference is read by the 1D
    // extend test; extendFlag and lastFlag have no effect.
    bool SearchForBarcodeBoundLine(const VT_LineSegmentEnhanced& line, SearchDirection direction, bool wideTravel,
                                   int step, VT_LineSegmentEnhanced& result, float& score, bool& isGood,
                                   const VT_LineSegmentEnhanced* reference, bool keepGivenLine, int farDistance,
                                   bool oneDLongSide, int endToMove, const int* maxExtend, float* finalScore,
                                   bool extendFlag, bool lastFlag);

    // Measures one line into record (status, tilt, probe counts).
    void CalculateLineInfoRelatedToBoundary(BoundLineInfo& record, SearchDirection direction, bool countRuns,
                                            LinePositionStatus& status, int& tilt, int farDistance,
                                            bool darkMarks) const;
    // The variant for long 1D sides, which also judges the line by thirds.
    void CalculateLineInfoRelatedToBoundaryForOneDLongerBound(BoundLineInfo& record, SearchDirection direction,
                                                              bool countRuns, LinePositionStatus& status,
                                                              int& tilt, int& rotationHint, bool darkMarks,
                                                              float unused) const;
    // Whether the value changes along the line grow outward more than 1.7 times.
    bool IsBoundaryLineOnTexture(std::vector<VTPoint_<int>>& pixels, SearchDirection direction) const;
    // Share of 255 pixels on the line between the two points.
    float EstimateLineWhitePixelRatio(const VTPoint_<int>* endpoints) const;
    void CountWhitePixelAndSegmentNumberOnLine(std::vector<VTPoint_<int>>& pixels, int from, int to, int& count,
                                               int* runs, VT_Binary_Color value) const;
    static void GetOuterProbeLinePixels(std::vector<VTPoint_<int>>& pixels, SearchDirection direction,
                                        int distance, std::vector<VTPoint_<int>>& shifted);
    // Whether the line still runs along a side searched in direction.
    static bool IsLineMatchSearchDir(const VTPoint_<int>* endpoints, SearchDirection direction, int tolerance);

    // Turns the line about its vertex fixedEnd and keeps the best score.
    float SearchForBestBoundLineByRotation(const BoundLineInfo& record, int fixedEnd, float bestScore,
                                           SearchDirection direction, int halfRange, float stepFactor,
                                           int scoreWeight, int stepSize);
    // A quiet line (share of background above 0.85) between the given line
    // and the record's line; on success the record takes its vertices.
    bool FindBestBoundLineBetweenTwoLine(const VT_LineSegmentEnhanced& given, BoundLineInfo& record,
                                         bool darkMarks) const;
    void UpdateBoundLineResult(const BoundLineInfo& record);

    // 0..100: how evenly runs[first..last] repeat one length (the whole list
    // when first or last is negative); period, when given, receives it.
    // tolerance 0 allows 0.3 * period + 0.5 per run; scaleShort scales a
    // border of fewer than ten runs down by (count / 10)^2.
    static int CalDashBorderFeatureScore(const std::vector<int>* runs, int first, int last, float tolerance,
                                         int minCount, float* period, bool scaleShort);
    // 0..100: how much of the border the runs at even (evenRuns) or odd
    // positions cover; 0 unless they dominate it.
    static int CalSolidBorderFeatureScore(const std::vector<int>* runs, bool evenRuns);
    // 0..1: the largest share of pixels equal to value on the line or, with
    // band, on the three parallel lines distance apart around it; a position
    // with a vertex outside the image does not count. halfRatios, when
    // given, receives the counts of the first half and the rest of the best
    // position, each over half the pixel count.
    static float CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                         unsigned char value, bool band, int distance,
                                         float* halfRatios = nullptr);

    // Read-outs of the last search for callers and tests.
    const BoundLineInfo& GetResultRecord() const;
    const BoundLineInfo& GetFirstRecord() const { return m_first; }
    LinePositionStatus GetFirstStatus() const { return m_firstStatus; }
    int GetMaxFineIterations() const { return m_maxFine; }
    int GetInitialStep() const { return m_initStep; }
    const std::vector<int>& GetStepHistory() const { return m_stepHistory; }
    float GetMaxExtendDistance() const { return m_maxExtend; }
    float GetCurrentExtendDistance() const { return m_curExtend; }
    int GetCurrentStep() const { return m_step; }
    bool GetReplaceByBest() const { return m_replaceByBest; }
    int GetBoundSmallStep(int bound) const { return m_boundSmallSteps[bound & 3]; }
    // Offsets measured by the last rotation search.
    int GetRotationTrials() const { return m_rotationTrials; }

    virtual void Init() {}
    virtual void InitAdjustBoundBySmallStep();
    virtual void InitSearchBorderVariables();
    virtual void LimitMaxExtendDistance();
    virtual bool CheckWhetherExtendTooFar();
    virtual void HandleBoundLineThatExtendTooFar(bool& done);
    virtual void CalLineBoundStatus(BoundLineInfo& record, SearchDirection direction, bool countRuns,
                                    LinePositionStatus& status, int& tilt, int& rotationHint, int farDistance,
                                    bool darkMarks);
    virtual bool JudgeIsGoodBound();
    virtual void JudgeBoundLinesConfStatus() {}
    virtual void AdjustBoundLineInitPosByNeighbourBdLines() {}
    virtual void CalNextIterAtCodeBoundary(bool& done, VT_LineSegmentEnhanced& result);
    virtual void CalNextIterAtFeatureCodeBoundary(bool& done, VT_LineSegmentEnhanced& result);
    virtual void CalNextIterOutSideCodeBoundary(bool& done, VT_LineSegmentEnhanced& result);
    virtual void AdjustFeatureBoundsToPixBound() {}
    virtual void UseBestBdLineAsCurrentIterResult();

protected:
    enum Side : int { SIDE_NONE = 0, SIDE_INSIDE = 1, SIDE_OUTSIDE = 2 };

    void CalcNextIter(bool& done, VT_LineSegmentEnhanced& result);
    void CalNextIterInsideCodeBoundary(bool& done);
    BoundLineInfo& ResultRecord();
    bool IsMaxiCodeZone() const;
    // Distance between the middles of the given line and the working line.
    float DistanceFromGivenLine() const;
    int Outward() const { return (m_direction == SD_DOWN || m_direction == SD_RIGHT) ? 1 : -1; }
    bool AlongY() const { return m_direction == SD_UP || m_direction == SD_DOWN; }
    unsigned char TargetValue(bool darkMarks) const { return darkMarks ? 0 : 255; }
    int PixelAt(int x, int y) const;
    // The tilt of a line measured on the edge: -1, 0 or +1.
    static int TiltOnEdge(const BoundLineInfo& record);
    // The fallback of a line that travelled too far: a quiet line between
    // the given and the current line, else a wider limit, else the first line.
    void FallBackToQuietLineOrFirstLine(bool& done);

    const VTMatrix* m_image;
    int m_width;
    int m_height;

    const void* m_extra = nullptr;
    KJQ_CodeArea* m_zone = nullptr;
    float m_extendLimit = 9999.0f;
    int m_mode = 0;
    int m_boundIndex = -1;

    SearchDirection m_direction = SD_UP;
    int m_step = 1;
    int m_initStep = 1;
    bool m_countRuns = true;
    int m_farDistance = 0;
    bool m_darkMarks = false;
    bool m_wideTravel = false;
    bool m_keepGivenLine = false;
    bool m_oneDLongSide = false;
    int m_endToMove = -1;
    const VT_LineSegmentEnhanced* m_reference = nullptr;
    VT_LineSegmentEnhanced* m_result = nullptr;
    VT_LineSegmentEnhanced m_givenLine;

    BoundLineInfo m_current;
    BoundLineInfo m_best;
    BoundLineInfo m_first;
    BoundLineInfo m_boundResults[4];
    VT_LineSegmentEnhanced m_workLine;

    LinePositionStatus m_status = LPS_ON_BOUNDARY;
    LinePositionStatus m_firstStatus = LPS_ON_BOUNDARY;
    int m_tilt = 0;
    int m_tiltFactor = 1;
    int m_rotationHint = -1;
    float m_maxExtend = 9999.0f;
    float m_curExtend = 9999.0f;
    bool m_replaceByBest = true;

    float m_bestScore = -100.0f;
    LinePositionStatus m_bestStatus = LPS_ON_BOUNDARY;
    int m_maxFine = 25;
    int m_fineCount = 0;
    int m_heldCount = 0;
    bool m_holdNext = false;
    bool m_crossed = false;
    Side m_side = SIDE_NONE;
    Side m_prevSide = SIDE_INSIDE;
    Side m_phase = SIDE_NONE;
    Side m_prevPhase = SIDE_NONE;
    float m_prevInwardDiff = -1.0f;
    int m_prevTilt = 0;
    int m_firstNonZeroTilt = 0;
    std::vector<int> m_stepHistory;

    // Per-bound state of the small-step adjustment.
    int m_boundCounters[4] = {0, 0, 0, 0};
    int m_boundSmallSteps[4] = {4, 4, 4, 4};
    bool m_boundFlags[4] = {false, false, false, false};
    int m_boundTextureThresholds[4] = {0, 0, 0, 0};
    int m_sizeAcross = -1;
    int m_sizeAlong = -1;
    int m_rotationTrials = 0;
};

}  // namespace kjq
}  // namespace veltrosan
