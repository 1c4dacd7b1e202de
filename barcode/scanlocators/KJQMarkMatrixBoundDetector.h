#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTRef.h"
#include "scanlocators/LineSegmentInfos.h"

class CImageParameters;

namespace veltrosan {
namespace kjq {

// Finds the four straight boundaries of a code made of separate marks
// (DotCode, dot-peened marks) from the rough quadrilateral the statistic
// locator stored in the zone's mark-matrix record. The direct-part-mark
// stage reads the fields and drives the operations in its own order, so
// the fields are public and keep their order.
class VT_API KJQMarkMatrixBoundDetector {
public:
    // Binary image first, grey second: both are the same type, so the
    // order is pinned by a test.
    KJQMarkMatrixBoundDetector(VTRef<VTMatrix>& binaryImage, VTRef<VTMatrix>& grayImage, VTContourImg* contourImg,
                               VTRef<KJQ_CodeArea>& codeArea, CImageParameters* parameters);
    KJQMarkMatrixBoundDetector(const KJQMarkMatrixBoundDetector&) = delete;
    KJQMarkMatrixBoundDetector& operator=(const KJQMarkMatrixBoundDetector&) = delete;

    // The DotCode entry: bounds the zone and maps its corners, pitches and
    // mark sizes back to the caller's image. False leaves the zone's
    // quadrilateral untouched.
    bool FindDotcodeBoundaries();
    // Relocate, zoom small modules, push in, push out, mend wrong edges and
    // write the edges into the zone (working-image coordinates).
    bool FindBoundariesBinary();
    // Module sizes per side pair from the two pitches and the lattice angle.
    void GetInitialModuleSize();
    // Scales both images and the zone's pitches, mark sizes, corners and
    // mark centres by factor about origin.
    void ScaleImgAndInfos(float factor, const VTPoint_<int>& origin);
    // Replaces the zone's rough corners by the extent of the marks on the
    // projection profiles of the rectified area; also measures the profile
    // contrast and the extremes per direction (columns, rows).
    void RelocateInitialBoundary(bool& extentChanged, float& contrast, int* extremeCounts);

    // FindWrongEdge, then AdjustWrongEdgeByGrayProjection; when that fails
    // the sides are put back as they were. False only when time ran out.
    bool CorrectWrongEdges(std::vector<LineSegmentInfos>& sides, float contrast, int* extremeCounts);
    // Sets the zone's edges just outside boundaryLines, at the last
    // background line within half a mark of each side.
    void GetCodeAreaEdges(float contrast);

    // Moves every enabled side towards centre until it lies on code marks,
    // then to the best scoring line a little further in over a few tilts.
    bool PushInBoundary(std::vector<LineSegmentInfos>& sides, const VTPoint_<int>& centre, bool useGrayScore,
                        float contrast, int* extremeCounts, bool* sideEnabled);
    // Moves every enabled side outwards while the line behind it holds
    // marks; stops it on a confirmed solid or virtual boundary.
    bool PushOutBoundary(std::vector<LineSegmentInfos>& sides, const VTPoint_<int>& centre, bool useGrayScore,
                         float contrast, bool* sideEnabled);

    // A continuous or dense row of marks, or a uniform line with a step
    // across it, with background beyond.
    bool ConfirmIsSolidBoundary(LineSegmentInfos& line, const LineSegmentInfos& base, float contrast, float baseLow,
                                int lineModuleSize, int lineMarkSize, float markLevel);
    // Marks at every second module along the line, with background beyond.
    bool ConfirmIsVirtualBoundary(LineSegmentInfos& line, const LineSegmentInfos& base, float contrast,
                                  int lineModuleSize, int lineMarkSize);
    // The outermost line, within reach of the last accepted one, that still
    // belongs to the marks of a confirmed boundary.
    void AdjustConfirmedBoundaryToOutSide(const LineSegmentInfos& confirmed, float contrast, float baseLow,
                                          int lineModuleSize, int lineMarkSize, bool isSolid,
                                          LineSegmentInfos& adjusted);

    // Flags sides that run at an angle to their rows of marks or have too
    // few marks near them.
    void FindWrongEdge(std::vector<LineSegmentInfos>& sides, bool* wrong);
    // Flags sides with a weak grey step across them.
    void FindWrongEdgeByPixelDiff(std::vector<LineSegmentInfos>& sides, float contrast, bool* wrong);
    // Re-fits sides with few extremes to the strongest grey step nearby.
    void AdjustAngleByPixelDiff(std::vector<LineSegmentInfos>& sides, VTPoint_<int> centre, float contrast);
    // Turns every flagged side to the tilt whose rectified projection shows
    // the most regular row of marks and pushes it in and out again. On
    // false the sides may be partly changed.
    bool AdjustWrongEdgeByGrayProjection(std::vector<LineSegmentInfos>& sides, float contrast, int* extremeCounts,
                                         bool* wrong);

    // Whether line lies in background beyond reference; fills the line's
    // profile, side and wave statistics.
    bool CalcScoreOfBackground(LineSegmentInfos& line, const LineSegmentInfos& reference, float contrast,
                               float lowLevel, float lineModuleSize, float lineMarkSize, int expectedWaves,
                               float ratio);

    // Grey means beside the line over depths 1..depth (outer: the
    // direction-3 side), over the darkest ratios[0] and ratios[1] shares of
    // its pixels; per depth in outerByDepth / innerByDepth (-1 where nothing
    // was sampled). pixels is the line's pixel list, made when empty.
    void CalcMeanValOfTwoSidesOfLine(const VT_LineSegmentEnhanced& line, std::vector<VTPoint_<int>>& pixels,
                                     int depth, const float* ratios, float* outer, float* inner,
                                     std::vector<float>& outerByDepth, std::vector<float>& innerByDepth);
    // The same with whole-number pixel means and one share, never inverted.
    void CalcMeanValOfTwoSidesOfLineSimple(const VT_LineSegmentEnhanced& line, std::vector<VTPoint_<int>>& pixels,
                                           int depth, float ratio, float& outer, float& inner);
    // Mean of the strongest ratio share of the per-pixel steps across the
    // line, on the grey or the binary image; 0 when that share is empty.
    float CalcGradientOfTwoSidesOfLine(const VT_LineSegmentEnhanced& line, std::vector<VTPoint_<int>>& pixels,
                                       int depth, float ratio, bool useGray);
    // Whether the line runs over code marks: enough mark runs in the binary
    // image, or in grey a level step across it or regular waves along it
    // (positions receives their places).
    bool IsBoundaryInCodeArea(const VT_LineSegmentEnhanced& line, bool useGray, float contrast, int halfExtremes,
                              int lineModuleSize, std::vector<int>& positions);
    // Grey score of a candidate boundary of side: regular extremes along
    // it, their step and spread, less the distance of markPoints and the
    // step across it. False when the profile has too few or too weak
    // extremes. The five unnamed arguments are accepted as push-in passes
    // them (0, 0, 0, true, false).
    bool CalcScoreOfBoundaryInGrayImg(LineSegmentInfos& line, const std::vector<VTPoint_<int>>& markPoints,
                                      float contrast, const LineSegmentInfos& side, int halfExtremes, float, float,
                                      float, bool, float lineModuleSize, bool);
    // Whether the line runs along a row of marks in the binary image; sets
    // score, markRatioScore and markBalance.
    bool CalcScoreOfBoundaryInBinImg(LineSegmentInfos& line, bool darkMarks, const std::vector<VTPoint_<int>>& markPoints,
                                     int moduleSize, bool unused);

    VTRef<VTMatrix> binaryImage;
    VTRef<VTMatrix> grayImage;
    VTContourImg* contourImg = nullptr;
    CImageParameters* imageParameters = nullptr;
    bool isDotCode = false;
    float markSize = 0.0f;
    // [0], [1] for sides 0 and 2; [2], [3] for sides 1 and 3.
    int moduleSize[4] = {0, 0, 0, 0};
    int imageScale = 1;
    bool isSideConfirmed[4] = {false, false, false, false};
    int imageOffset[2] = {0, 0};
    VTRef<VTMatrix> auxImage;
    float meanMarkLevel = 0.0f;
    float projectionContrast[2] = {0.0f, 0.0f};
    bool marksAreDark = true;
    int dpmEdgeState = 0;
    std::vector<int> solidSides;
    std::vector<int> virtualSides;
    std::vector<LineSegmentInfos> boundaryLines;
    VTRef<KJQ_CodeArea> codeArea;
    bool noMarkCentres = false;

private:
    MarkMatrixBarcodeInfo& Info() { return codeArea->markMatrixInfo; }
    bool TimedOut() const;
    bool InImage(const VTPoint_<int>& p) const;
    bool InImage(const VT_LineSegmentEnhanced& line) const
    {
        return InImage(line.startPoint) && InImage(line.endPoint);
    }
    // Across-side module size: [0] for sides 0 and 2, [2] for 1 and 3.
    int SideModuleSize(int side) const { return moduleSize[side % 2 == 0 ? 0 : 2]; }
    int AlongModuleSize(int side) const { return moduleSize[side % 2 == 0 ? 2 : 0]; }
    // Grey values at the pixels inside the image, inverted for DotCode.
    std::vector<double> LineProfile(const std::vector<VTPoint_<int>>& pixels) const;
};

// Moves the first line by distance in direction (VT_LS_Translating_Direction)
// and every other line by the same whole-pixel displacement, so that a set
// of candidate lines keeps its shape.
VT_API void TranslateLines(std::vector<LineSegmentInfos>& lines, int direction, int distance);

// The points on the inner (direction 1) side closer than maxDistance to the
// line; from four on, only the largest group at about one distance, the
// farthest first, so that marks of a second row do not count.
VT_API void FindPointsNearBounary(const std::vector<VTPoint_<int>>& points, const VT_LineSegmentEnhanced& line,
                                  float maxDistance, std::vector<VTPoint_<int>>& nearPoints);

// The line and its tilts about its middle up to angle degrees, one per
// pixel of end-point travel: first the line, then the positive tilts, then
// the negative ones.
VT_API void FindAllLineSegmentInLimitedAngleRange(const VT_LineSegmentEnhanced& line, int angle,
                                                  std::vector<LineSegmentInfos>& variants);

// The corners of the quadrilateral sides encloses; sides become its edges.
VT_API void RebuildSides(std::vector<LineSegmentInfos>& sides, VTPoint_<int>* vertices = nullptr);

}  // namespace kjq
}  // namespace veltrosan
