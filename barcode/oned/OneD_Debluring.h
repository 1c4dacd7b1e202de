#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "api/KJQ_CodeAreaDetails.h"
#include "oned/DeblurBarInfo.h"
#include "oned/DeblurResultBar.h"
#include "oned/DeblurResultUnit.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;
struct DecodeUnitSettings;

// The deblurring's own ids of the target formats (targetFormat).
constexpr std::uint64_t kDeblurCode39 = 1;
constexpr std::uint64_t kDeblurCode128 = 2;
constexpr std::uint64_t kDeblurCode93 = 4;
constexpr std::uint64_t kDeblurItf = 0x10;
constexpr std::uint64_t kDeblurEan13 = 160;
constexpr std::uint64_t kDeblurUpcE = 256;

// One segment of a deblurred row: a bar at even index, a space at odd.
struct Bar {
    int barSize = 0;
    float width = 0.0f;
    int altBarSize = 0;
    float altWidth = 0.0f;
    int computedBarSize = 0;
    double centerPos = 0.0;
    double leftEdge = 0.0;
    double rightEdge = 0.0;
    int startPos = 0;
    int endPos = 0;
    int origStartPos = 0;
    int origEndPos = 0;
    double moduleSize = 0.0;
    float meanLevel = 0.0f;
    float peakLevel = -1.0f;
    int peakPos = -1;
    float levelSum = 0.0f;
    bool valid = true;
    bool hasSplitPos = false;
    int splitPosA = -1;
    int splitPosB = -1;
    bool centerAdjustPending = true;
    bool sizeTooLarge = false;
    bool sizeTooSmall = false;
    int lastSizeChange = 0;
    bool largeSizeAdjusted = false;
    bool splitPiece = false;
    int formatMatchState = 0;
    bool sizeFixed = false;
    bool minSizeLocked = false;
    float grayWidth = 0.0f;
    bool borderMatched = false;

    DeblurBarInfo First() const { return {barSize, width}; }
    DeblurBarInfo Second() const { return {altBarSize, altWidth}; }
    void SetFirst(const DeblurBarInfo& c)
    {
        barSize = c.barSize;
        width = c.width;
    }
    void SetSecond(const DeblurBarInfo& c)
    {
        altBarSize = c.barSize;
        altWidth = c.width;
    }
    void SwapCandidates()
    {
        std::swap(barSize, altBarSize);
        std::swap(width, altWidth);
    }
};

// One extremum of a profile or gradient.
struct PeakValleyInfo {
    int position = 0;
    int kind = 0;  // 0 peak, 1 valley
    int leftAmplitude = 0;
    int rightAmplitude = 0;
    int reserved = 0;
};

// Recovers bar and space widths of a blurred linear code from the darkness
// profile of an upright grey image (bars vertical). Made per call.
class OneD_Debluring : public VTObjectBase {
public:
    explicit OneD_Debluring(VTRef<VTMatrix> image);
    ~OneD_Debluring() override;

    // resetOnly keeps the segments and clears what the assignment stage set.
    void SplitBarSegments(bool resetOnly);
    // 0 with the module size, 2 when none can be found.
    int SegmentImgByGradientHist(double& moduleSize);
    void ScaleSrcGrayImg(double fx, double fy);
    // True when the profile's transitions are blurred; measures edgeSteepness.
    bool NeedSplitSmallPeak();
    void StatisticSegmentsHistPeakValley();
    void StatisticSegHistPeakValley(Bar& segment, bool isBar);
    float StatisticModuleSizeBySegment(std::vector<Bar>& bars, bool useEdges, bool onlyOneModule, float lowRatio,
                                       float highRatio);
    float StatisticModuleSizeByFormatType(std::vector<Bar>& bars);
    void StatisticModuleSizeInfoByFormatType(std::vector<Bar>& bars, float out[3]);
    float IterStatisticModuleSizeBy1MS(std::vector<Bar>& bars, float moduleSize);
    // The period of the segment edges between lowestRatio and 1.1 times an
    // estimate from the widths; the estimate itself when the edges show no
    // clear grid.
    float RefineModuleSizeByEdgeGrid(float moduleSize, float lowestRatio = 0.7f) const;
    void FilterInvalidWidthSegment(float moduleSize);
    void CalcBlackWhiteAmendVal(std::vector<Bar>& bars, bool useEdges);
    int GetSpecifiedFormatDir();

    // Widths and module counts of single segments.
    float CalcSegWidthByMG(const Bar& segment, bool isBar, bool amend) const;
    float CalcSegWidthByBWAmendVal(bool isBar, float width, float amend) const;
    // Nearest count in 1..min(maxCount, 8), the smaller on a tie; 0 when none.
    static int GetSegmentBarSize(float width, float moduleSize, bool wideNarrow, int maxCount,
                                 float* ratio = nullptr);
    int CalcSegmentBarSize(Bar& segment, float width, float moduleSize, bool wideNarrow, bool isBar);
    // Centre of the darkest (bar) or lightest (space) window of count modules
    // starting in [low, high]; -1 when the range misses the profile.
    double findBarCenter(double moduleSize, int count, double low, double high, bool isBar) const;
    float GetSegmentHistAverVal(int first, int last) const;
    static bool IsBarResultUnique(const Bar& segment) { return segment.barSize > 0 && segment.altBarSize <= 0; }
    // barSize, or computedBarSize while barSize is not set.
    static int CurrentBarSize(const Bar& segment)
    {
        return segment.barSize != 0 ? segment.barSize : segment.computedBarSize;
    }

    // Grey-level statistics and splitting of oversized segments.
    void StatsticBlackWhiteSegmentPeakVals();
    // Two gradient turning points inside segment; false when not found.
    bool SeekTooBigSegSplitPos(const Bar& segment, float minStep, int& first, int& second, float sameSignLimit);
    void SplitTooBigSegment(std::vector<Bar>& bars, int i);
    void AverageSplitTooBigSegment(std::vector<Bar>& bars, int i);
    // A segment wider than the one- and two-module elements of its kind but
    // no deeper than the one-module ones: three or more one-module elements
    // the blur merged into one bump.
    bool IsMergedOneModuleRun(const Bar& segment, bool isBar, float oneModuleLevel, float twoModuleLevel,
                              float oneModuleWidth, float twoModuleWidth) const;
    // Cuts such segments into one-module pieces (levels: bar, space); true
    // when a segment was cut.
    bool SplitMergedOneModuleRuns(std::vector<Bar>& bars, const float oneModuleLevels[2],
                                  const float twoModuleLevels[2]);
    bool AdjustSegmentToTargetBarsize(std::vector<Bar>& bars, int i, int slot, bool wideNarrow, bool raise,
                                      bool lower, bool force);
    bool AdjustMsTooSmallBigSegment(bool raise, bool lower, std::vector<Bar>& bars, int i, int count,
                                    bool wideNarrow, bool noSplit, bool force, float minStep, float sameSignLimit);
    bool SegBs1AndBs234GrayObviousDiff();
    bool SegBs1AndBs234similar();

    // Bar-size assignment: centre lines, the local rules and the corrections.
    void initCenterline(bool wideNarrow, bool fromBorders);
    bool IsWideNarrowFormat(bool checkLevels);
    void AdjustSegLeftRightMGByModuleSize();
    void AdjustBarSegmentCenterDelta();
    void AmendSegmentsSpaceAndDuplicated();
    void AdjustStartEndBarSizeByFormat();
    int GetPossibleDir(std::uint64_t format) const;
    void SegAddCandiValAsFirst(std::vector<Bar>& bars, int i, int value) const;
    static int GetBarSegSmallerCandiBarSize(const Bar& segment);
    // Blur narrows a wide element beside narrow ones, but the centres of
    // its neighbours keep their distance: a wider count as second candidate.
    void AddCentreDistanceCandidates();
    // Sets the counts of the row's hinted finders to the DataBar finder
    // pattern of the zone's format their widths fit; the wide elements and
    // the one-module pair of a blurred finder trade a module.
    void MatchDataBarFinders();
    void DiffBarSize1or2ByLocalInfo();
    void DiffBarSize2or3ByLocalInfo();
    void DiffBarSize2or3ByHist();
    bool DiffBarSize1234or13ByGrayVal();
    bool DiffPartBarSize1or234ByGrayVal(bool isBar, int first, int last, std::vector<std::pair<int, float>>& collected);
    float GetSegGrayWidth(int i, float delta) const;
    // 1 one module, 2 more than one, 0 undecided.
    int JudgeBarSize1or2ByGrayGrad(int i, float ratio) const;
    bool IsGrayValidAsOneBarSizeSegment(int i, float ratio) const;
    bool IsCenterLineDisValidAsMoreThanOneBarsizeSegment(int i, float extra) const;
    bool IsCenterLineDisValidAsOneBarsizeSegment(int i) const;
    int CalSegmentWidthDeviation(int i) const;
    void AdjustBarMG(int i);

    // Grey-level statistics over all segments of a count, then re-centring
    // and candidate widths.
    void initBarWidth(bool wideNarrow);
    void AdjustSegBarSizeByStatisticGrayHeight(std::vector<Bar>& bars, bool wideNarrow, float* oneLevels,
                                               float* twoLevels);
    void GetGradChangeLargePos(const std::vector<float>& levelGaps, const std::vector<std::pair<int, float>>& levels,
                               float g, const std::vector<float>& sumGaps,
                               const std::vector<std::pair<int, float>>& sums, float gs, int& lo, int& hi,
                               const float cutLevels[2], int pass, bool isBar, bool similar);
    int SeekBs12DiffPosByGrayHist(bool isBar, const std::vector<std::pair<int, float>>& bigGaps, float largest,
                                  const std::vector<std::pair<int, float>>& levels,
                                  const std::vector<float>& levelGaps, int pass);
    static int GetBs12DiffPosGrayScore(const std::vector<std::pair<int, float>>& levels, int position, bool isBar,
                                       const float reference[2]);
    bool IsBarSize234GraySimilary(std::vector<Bar>& bars);

    // Characters of the target format: matching against its table, border
    // moves out of matched characters and the per-character correction.
    void JudgeBarSegmentSpecificFormatCharMatchedStatus(int dir, std::vector<int>& matchedChars,
                                                        std::uint64_t format);
    // Sets dir when it is 0 and the matched halves tell it.
    void JudgeBarSegmentEAN13CharMatchedStatus(int& dir, std::vector<int>& matchedChars);
    // Pattern row 0..19 of EAN character i; parity > 0 refuses G codes, < 0 L codes.
    int GetUPCEANUnitCharId(int character, int parity) const;
    // Direction of a 33-segment UPC-E row from its characters matched in
    // either layout (the six-element guard ends a forward row); 0 unclear.
    int GuessUpcEDirection() const;
    void IterAdjustSpecficFormatSegsBordersByMatchedBars(std::uint64_t format);
    // 1 when it changed something or the character stands as it should.
    int AdjustSegmentBarSizeMatchSpecificFormat(std::uint64_t format, int dir, int character, bool fromBorders,
                                                bool resolveAmbiguous, bool noGapThreshold);
    // (segment, cost) of changing each of first..last by delta, cheapest
    // first; the cheapest usable segment, -1 when none (costs emptied).
    int GetPossibleScoreHaveCandiVal(int first, int last, int delta, bool fromBorders,
                                     std::vector<std::pair<int, int>>& costs, bool skipAmbiguous);

    // Result units and their scored alternatives (lower scores better).
    void CalcDeblurResult(bool wideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                          std::vector<DeblurResultCandidateUnit>& candidateUnits);
    void CalCandiUnitResult(DeblurResultCandidateUnit& unit, bool wideNarrow);
    int CalcCurrentCandiResultScore(int first, int last, bool wideNarrow, bool recount);
    int CalcSingleCandiUnitScore(int i, int count) const;
    // Kind 3: the run scored by the pattern match of its widths.
    void CalcCurrentCandiResultByPatternVariance(DeblurResultCandidateUnit& unit, int first, int last, int middle,
                                                 std::vector<int>& widths, std::vector<int>& counts);

    // Module counts of the segments and the candidate results of the
    // target format; 0 on success, -1 on failure.
    int DeBlurOneD(KJQ_CodeArea* area, int& isWideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                   std::vector<DeblurResultCandidateUnit>& candidateUnits, std::vector<DeblurResultBar>& resultBars,
                   int& moduleSize, const DecodeUnitSettings* settings, int row);

    // The row image the profile is taken from (rescaled by the segmentation).
    const VTRef<VTMatrix>& GetImage() const { return image; }
    void SetImage(VTRef<VTMatrix> source) { image = std::move(source); }

    float levelDeviationFactor = 10.0f;
    int deblurType = 1;
    int splitType = 0;
    bool formatTypeApplied = false;
    const std::vector<OnedFormatInfo>* formatInfos = nullptr;  // borrowed
    int direction = 0;
    std::uint64_t targetFormat = 0;
    std::vector<Bar> segments;
    float imageScale = 1.0f;
    bool equalizedInput = false;
    float minModuleSize = 4.0f;
    float moduleSizeLowRatio = 0.1f;
    float moduleSizeHighRatio = 0.3f;
    float gradHeightFactor = 0.25f;
    bool barSizes234Similar = false;
    VTArrayRef<double> profile;
    int profileLength = 0;
    int scaleFactor = 1;
    VTArrayRef<double> gradient;
    int gradientLength = 0;
    VTRef<VTMatrix> image;
    std::vector<int> profilePeaks;
    std::vector<int> profileValleys;
    float blackWhiteAmend = 0.0f;
    std::vector<int> smallPeaks;
    std::vector<int> smallValleys;
    bool smallPeaksInserted = false;
    int edgeSteepness = -1;
    float minValleyLevel = 0.0f;
    float maxPeakLevel = 255.0f;
    float minBarLevel = 0.0f;
    float maxSpaceLevel = 0.0f;
    std::vector<std::pair<int, float>> barLevels;
    std::vector<std::pair<int, float>> spaceLevels;
    int maxBarModules = 4;
    int maxSpaceModules = 4;
    int dataBarRow = -1;
    KJQ_CodeArea* codeArea = nullptr;  // borrowed
    bool wideNarrowFormat = false;
    float guardModuleSizes[3] = {-1.0f, -1.0f, -1.0f};  // start, middle, end guards

private:
    void ComputeProfileAndGradient();
    // A second count for every free segment whose width lies between two.
    void AddSecondCandidates();
    // The per-character correction after the rounds.
    void CorrectTargetFormatCharacters();
    // Per-character mode of CalCandiUnitResult.
    void CalCharacterUnitResult(DeblurResultCandidateUnit& unit, bool wideNarrow);
    // Scores and sorts the alternatives, then writes out single ones in place.
    void FillCandidateUnits(bool wideNarrow, std::vector<DeblurResultUnit>& resultUnits,
                            std::vector<DeblurResultCandidateUnit>& candidateUnits);
    // Real segments: the list without its closing sentinel.
    int RealSegmentCount() const;
    float ModuleSizeFromDataBarHints(std::vector<Bar>& bars, bool useEdges, bool& hinted);
    // The segment (not the first) holding a finder hint's marked element; -1
    // when none does.
    int DataBarHintSegment(const std::vector<Bar>& bars, const DataBarFindPattern& hint, bool useEdges) const;
    // Whether the zone holds finder hints for dataBarRow.
    bool HasDataBarHints() const;
    void MergeInvalidSegments(float edgeStrength, float barLow, float spaceTop);
};

bool SeekPeakValleys(const double* values, int count, float threshold, std::vector<int>& peaks,
                     std::vector<int>& valleys, int minDistance, bool addLeadingPeaks, float minPeakValue,
                     float maxValleyValue);
void SeekGrayImgPeakValleys(const double* profile, int count, std::vector<int>& peaks, std::vector<int>& valleys,
                            std::vector<int>& smallPeaks, std::vector<int>& smallValleys, bool filter,
                            int minDistance);
// -1 when the window holds fewer than 16 edge pairs.
float CalcLocalGradDeltaThresh(const std::vector<PeakValleyInfo>& edges, int index, const double* gradient);
// Trimmed mean of a sorted list; -1 for an empty one.
float CalcFloatSetAverVal(const std::vector<float>& sorted, float lowRatio, float highRatio);
void CalcFloatSetAverAndVar(const std::vector<float>& sorted, float& mean, float& meanAbsDeviation,
                            float lowRatio, float highRatio);
void CalcFloatSetAverAndVar(const float* sorted, int n, float& mean, float& meanAbsDeviation, float lowRatio,
                            float highRatio);
void GetPossibleFormatBySegmentCount(std::vector<int>& formats, int segmentCount);
// Mean gap of each list without its two largest; -1 for fewer than 4 gaps.
void CalcGradAver(const std::vector<std::vector<float>>& gapLists, std::vector<float>& out);
// Position of the largest gap above threshold in first..last, -1 when none.
int SeekGradPeakPos(const std::vector<float>& gaps, int first, int last, float threshold);
// The entry at floor(q n) of a sorted list; empty for an empty list.
float LevelAtQuantile(const std::vector<std::pair<int, float>>& sorted, float q, float empty);
// Mean of the entries at floor(low n)..floor(high n); -1 when none.
float CalcRangeAverVal(const std::vector<std::pair<int, float>>& levels, float low, float high);

// Left/right limits of a linear code: the edge columns of the bar run
// around column centre.
bool segmentGrad(VTMatrix* image, std::vector<int>& edges, int limit, int centre);
bool segmentBar(const double* profile, int count, std::vector<int>& peaks, std::vector<int>& valleys,
                std::vector<int>& edges, int limit, int centre);
void cropHist(std::vector<int>& peaks, std::vector<int>& valleys, int centre, int& start, int& end, int limit);
void findMostGrad(const double* profile, int count, const std::vector<int>& peaks, const std::vector<int>& valleys,
                  int start, std::vector<int>& edges);
bool IsPosMatchInDecreaseDir(const double* profile, int count, int position, bool decrease);

}  // namespace kjq
}  // namespace veltrosan
