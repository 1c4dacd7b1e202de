#pragma once

#include <cstdint>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "classification/BarcodeFormatClassifier.h"
#include "falvex/VTMatrix.h"
#include "falvex/VT_TaskSettingBase.h"
#include "scanlocators/AreaBoundsInfo.h"
#include "scanlocators/BoundTypes.h"
#include "scanlocators/bounds/BdAdjusterBase.h"
#include "scanlocators/bounds/LargeDisExtendBdAdjuster.h"
#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

namespace veltrosan {
namespace kjq {

// Moves a zone's four sides onto the borders of the code it holds: small
// steps per side, long extensions where the code continues, format rules
// where a symbology has a recognisable structure; classifies the zone on
// the way and finally tests whether it is a valid code area. The zone, the
// images, the bound record and the settings belong to the caller.
class VT_API CodeAreaBoundDetector : public BdAdjusterBase {
public:
    using Factory = VTRef<CodeAreaBoundDetector> (*)(AreaBoundsInfo* bounds, VTMatrix* image,
                                                     VTMatrix* classifyImage, const VTMatrix* transform,
                                                     std::uint64_t formats, VT_TaskSettingBase* setting);

    // transform maps points of classifyImage onto image (null: none);
    // classifyImage null classifies on image.
    CodeAreaBoundDetector(AreaBoundsInfo* info, VTMatrix* image, VTMatrix* classifyImage, const VTMatrix* transform,
                          std::uint64_t formatMask, VT_TaskSettingBase* setting);
    ~CodeAreaBoundDetector() override;

    // The installed factory's detector (tests put doubles there), else a
    // detector of this class.
    static VTRef<CodeAreaBoundDetector> Create(AreaBoundsInfo* bounds, VTMatrix* image, VTMatrix* classifyImage,
                                               const VTMatrix* transform, std::uint64_t formats,
                                               VT_TaskSettingBase* setting);
    static void SetFactory(Factory factory);
    // The single-format classifiers every detector classifies with (tests
    // put doubles there); null restores the kit's.
    static void SetClassifierFactory(BarcodeFormatClassifier::ClassifierFactory factory);

    // Whether the result is a valid code area; status.state tells how well
    // the sides were found (BoundStatus).
    virtual bool DetectBound(BoundStatus& status);
    void AdjustInitBounds();
    void AdjustBoundsBySmallStep();
    void AdjustBoundsByLargeStep();

    // Narrows the located formats (cached while vertices and formats stay).
    virtual void ClassifyBarcodeFormat();
    virtual bool IsValidCodeArea();
    bool IsCodeAreaComplete();
    static bool IsCodeAreaGeometryValid(KJQ_CodeArea* area);
    bool IsCertainLocateBarcodeFormat() const;

    // The located formats of a task's format mask; true when one of them is
    // one-dimensional. statisticsMode leaves MicroPDF417 and MaxiCode out.
    static bool ConvertExternalBarcodeFormat(std::uint64_t formats, BarcodeFormatContainer& out,
                                             bool statisticsMode);
    // Highest share of value on the line (and, shifted, one distance to
    // either side); halfRatios, when given, receives the shares of the two
    // halves at that position. 0 when no position lies inside the image.
    static float CalcLineBlackWhiteRatio(const VTMatrix* image, const VT_LineSegmentEnhanced& line,
                                         unsigned char value, bool shifted, int distance, float* halfRatios);

    // Format rules, public for their tests.
    bool AdjustBounds(const std::vector<int>& needIdx, const std::vector<int>& notNeedIdx);
    void AdjustBoundsByBarcodeFormatFeature(const VT_LineSegmentEnhanced* prevEdges);
    void AdjustBoundsByBarcodeFormatFeature_1D();
    void AdjustBoundsByDataBarFeature(const VT_LineSegmentEnhanced* prevEdges);
    void CoverStackedDataBarRows(VT_LineSegmentEnhanced* edges, float m);
    void AdjustBoundsForCompleteCode_QR();
    void AdjustInitBounds_Maxicode();
    // Whether the rotation search's sums call for a turn by bestAngle.
    static bool ShouldTurnMaxicode(int bestAngle, float best, float smallest, float first);
    bool FindActualDatabarBoundLineRange(const VT_LineSegmentEnhanced& line, const VT_LineSegmentEnhanced& opposite,
                                         VT_LineSegmentEnhanced& out, VT_LS_Point_Alignment& alignment,
                                         bool& cutEnd, bool longSide);

    int smallStepIter = 0;
    int smallStepAmount[4] = {4, 4, 4, 4};
    int maxStepAmount[4] = {4, 4, 4, 4};
    VT_LineSegmentEnhanced iterStartEdges[4];
    VT_LineSegmentEnhanced initBoundLines[4];

protected:
    // For test doubles: no zone, nothing to detect.
    CodeAreaBoundDetector();

private:
    static BarcodeFormatClassifier::ClassifierFactory CurrentClassifierFactory();
    int Formats() const;
    void SetFormats(int formats);
    void RecalcQuad();
    bool IsConvex() const;
    int EdgeLength(int side) const;

    void ClassifyAndUpdateBoundInfo(BarcodeFormatClassifier& classifier, const BarcodeFormatContainer& allowed);
    void UpdateClassifedCodeAreaInfo();
    void UpdateClassifedCodeAreaInfo_QR();
    void MapClassifiedPoints(const VTMatrix* m, int allowed);

    void AdjustInitBounds_1D();
    void CalcSingleSmallStepAmount();
    void CalcSingleSmallStepAmount_Common();
    bool IfNeedStopSmallStepIter(const int prevConf[4]);
    bool IfNeedStopSmallStepIter_Common(const int prevConf[4]);
    void AdjustBoundsByFormatFeature(int side);
    void AdjustBoundsByFormatFeature_DM(int side);
    void AdjustBoundLineInitPosByNeighbourBdLines(int side);
    void CleanCandidateLines(int side, size_t from);
    void UpdateBdLinesPostionAndConfidence(const bool* skip);
    bool IfBoundLinesMatchSearchDirection();
    bool JudgeIsGoodBound(VT_LineSegmentEnhanced& edge, int side, SearchDirection dir);
    bool IsBetterBound(BdProbeLineWithNeighbour& before, BdProbeLineWithNeighbour& after);
    int LargeDisExtendBound(int side, VT_LineSegmentEnhanced* edges);
    int GetNextExtendOp();
    bool StretchBdForBetterAdjust(bool stretched[4]);
    bool StretchBdForBetterAdjust_DataBar(bool stretched[4]);
    void FindActualBoundLine(VT_LineSegmentEnhanced& line, const VTPoint_<int>& p1, const VTPoint_<int>& p2);
    // Moves the cut end of a long DataBar side (its start when startCut)
    // to the end of the content seen toward far along the side shifted by
    // shift pixels.
    void TrimCutEndToContent(VT_LineSegmentEnhanced& line, const VTPoint_<int>& far, bool startCut, int shift);

    KJQ_CodeArea* codeArea = nullptr;
    VTMatrix* image = nullptr;
    VTPoint_<int> lastVertices[4];
    bool classifiedOnce = false;
    BarcodeFormatContainer lastClassResult;
    BarcodeFormatContainer lastClassInput;
    VTRef<BarcodeFormatClassifier> classifier;
    VTMatrix* classifyImage = nullptr;
    int avgWidth = 0;
    int avgHeight = 0;
    SearchDirection* searchDirs = nullptr;
    VT_LineSegmentEnhanced* initEdges = nullptr;
    bool fixedAmounts = false;
    BarcodeFormatContainer largeStepFormats;
    std::vector<int> lastNeedIdx;
    std::vector<int> lastNotNeedIdx;
    std::vector<int> lastMaxIntervals;
    VTPoint_<int> lastExtendVertices[4];
    VTRef<LargeDisExtendBdAdjuster> largeDisAdjuster;
    VTRef<SmallStepBoundAdjuster> smallStepAdjuster;
    std::vector<VT_LineSegmentEnhanced> candidateLines[4];
    size_t triedLines[4] = {0, 0, 0, 0};
    // Sides whose search this small-step iteration stopped at its extension
    // limit short of the border: they are not settled.
    bool stillMoving[4] = {false, false, false, false};
    BarcodeFormatContainer allowedFormats;
    bool extended[4] = {false, false, false, false};
    int maxLargeStepIter = 4;
    bool smallStepsDone = false;
    int noFormatCount = 0;
    std::uint64_t formatMask = 0;
    VT_TaskSettingBase* taskSetting = nullptr;
    const VTMatrix* transform = nullptr;
    VTMatrix inverseTransform;  // of transform, for classifying on classifyImage
};

}  // namespace kjq
}  // namespace veltrosan
