#pragma once

#include "falvex/VTMatrix.h"
#include "ostrune/VTObjectBase.h"
#include "scanlocators/AreaBoundsInfo.h"
#include "scanlocators/bounds/BdProbeLineWithNeighbour.h"

namespace veltrosan {
namespace kjq {

// Whether the container holds QR or Micro QR and nothing else.
VT_API bool IsQRorMicroQRBarcodeFormat(const BarcodeFormatContainer& container);

// flags[0] / flags[1]: the first / second half ratio is above threshold.
VT_API void JudgeProbeLineIsHalfPixHigh(const BdParalProbeLineInfo& info, bool* flags, float threshold);

// Probes the offset index and tells whether its runs look like a dashed
// border (solidMode 0) or, with solidMode 1, a solid one; score 0..100 and
// the dash spacing in pixels.
VT_API bool JudgeIsBorderRelatedToBorderMode(BdProbeLineWithNeighbour& line, int offsetIndex, int solidMode,
                                             int& score, float& spacing);

// What the border adjusters share: does a probe line lie on the border of
// the code, and how good is that border. The bound record and the binary
// image (content 255) are not owned.
class VT_API BdAdjusterBase : public VTObjectBase {
public:
    BdAdjusterBase(AreaBoundsInfo* bounds, const VTMatrix* binImage);
    ~BdAdjusterBase() override = default;

    // Fills the line's judged state: status, rotation hint, scores.
    void CalLineBoundStatus(BdProbeLineWithNeighbour& line, int side);
    // Whether the line is a confident border; confScore receives pix score
    // plus feature score.
    bool JudgeBorderConf(BdProbeLineWithNeighbour& line, int side, int* confScore);
    bool JudgeBorderConf_Common(BdProbeLineWithNeighbour& line, int side, int* confScore);
    int JudgeBorderConf_DM(BdProbeLineWithNeighbour& line, int side, int* score);

    void CalcLineInsideStatus(BdProbeLineWithNeighbour& line, int side, bool insideEmpty[3], int& insideScore,
                              int& balance, float maxRatio[2]);
    // outsideHigh, when given: per half of the line, much content outside.
    bool IsLineOutsideContentPixHighRatio(BdProbeLineWithNeighbour& line, int side, bool* outsideHigh);
    bool IsLineOutsideContentPixHighRatio_Common(BdProbeLineWithNeighbour& line, int side, bool* halfFlags);
    bool IsLineOutsideContentPixHighRatio_Maxicode(BdProbeLineWithNeighbour& line, int side);
    bool IsLineOutsideContentBalance(BdProbeLineWithNeighbour& line, int offsetIndex, int& count);

    bool CheckIsAtBarcodeFeatureBound(BdProbeLineWithNeighbour& line, int side);
    bool CheckIsAtBarcodeFeatureBound_DM(BdProbeLineWithNeighbour& line, int side);
    bool CheckIsOutsidePixTooMuchPollution(BdProbeLineWithNeighbour& line, int side);
    bool IsBoundaryLineOnTexture(BdProbeLineWithNeighbour& line);
    void CalcFeatureScore(BdProbeLineWithNeighbour& line, int side);
    void CalcFeatureScore_DM(BdProbeLineWithNeighbour& line, int side);

    // Where a dashed / solid border along the line really ends.
    VTPoint_<int> ExtendDashBorderToEnd(const VT_LineSegmentEnhanced& line, float spacing, const VTMatrix* image);
    VTPoint_<int> ExtendSolidBorderToEnd(const VT_LineSegmentEnhanced& line, float moduleSize, const VTMatrix* image,
                                         int borderSide);

    // Module size of a one-dimensional code from three scan lines between
    // the two edges; -1 when nothing can be measured.
    float CalcSimilar1DModuleSize(const int sides[2], int* maxRunLength);
    // Status per edge 1 and 3 (0 not judged, 1 at or beyond the finder
    // pattern, 2 far, 3 near) and the distance to the outermost pattern.
    void JudgeDatabarLeftRightBdStatus(KJQ_CodeArea* area, int status[2], int distance[2]);

    bool movedFar = false;
    const VTMatrix* binImage;
    int imageWidth;
    int imageHeight;
    int textureChangeThreshold = -1;
    AreaBoundsInfo* boundsInfo;

protected:
    int LocatedFormat() const { return boundsInfo->GetCodeAreaLocatedFormat().locatedType; }
    float ModuleSize() const { return boundsInfo->GetCodeAreaMoudleSize(); }
};

}  // namespace kjq
}  // namespace veltrosan
