#pragma once

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/CodeConnBlock.h"
#include "falvex/VTContourImg.h"
#include "falvex/VT_BinaryImageProbeLine.h"
#include "falvex/VT_ContourLine.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {
namespace kjq {

// Common base of the barcode-zone locators: holds the contour image a
// locator works on (not owned) and the geometry and statistics that zone
// assembly shares. Derived locators inherit it virtually.
class VT_API KJQBarcodeZoneLocatorBase : public VTObjectBase {
public:
    explicit KJQBarcodeZoneLocatorBase(VTContourImg* image);
    ~KJQBarcodeZoneLocatorBase() override;
    KJQBarcodeZoneLocatorBase(const KJQBarcodeZoneLocatorBase&) = delete;
    KJQBarcodeZoneLocatorBase& operator=(const KJQBarcodeZoneLocatorBase&) = delete;

    VTContourImg* GetContourImg() const { return m_contourImg; }

    // Largest quadrilateral area first; equal areas in no fixed order.
    static void SortSuspectedArea(std::vector<VTRef<KJQ_CodeArea>>& areas);
    // The block's boundary side, or for an ordinary bar the long side
    // farther from point (nearer for a hole contour).
    static void GetBoundaryLineByConnBlock(const CodeConnBlock& block, VT_LineSegmentEnhanced& line,
                                           const VTPoint_<int>& point);
    // (p - b) x (a - b).
    static float Multiply(const VTPoint_<int>& p, const VTPoint_<int>& a, const VTPoint_<int>& b);
    // Corners and side points count as inside.
    static bool IsInsideFourPoints(const VTPoint_<int>& p, const VTPoint_<int>* quad);
    // The index cells (of 2^shift pixels) the quadrilateral covers with
    // their distance to line, nearest first; signed puts the far cells of
    // the negative side first. Returns the cell listing's result.
    static int CalcSpaceIndexByCentainArea(VTContourImg* image, const VT_LineSegmentEnhanced& line,
                                           VTPoint_<int>* quad, std::vector<std::pair<VTPoint_<int>, float>>& cells,
                                           int shift, bool* lineIsPoint, bool signedDistance);
    // Whether the white (255) and the black runs each have near-uniform
    // lengths; type 1 skips the white test, 2 the black one.
    static bool ClacSegmentSimilarityWithBothColor(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& segments,
                                                   int& whiteCount, int& blackCount, float& whiteMean,
                                                   float& blackMean, bool force, float* score, int type);

    // Moves the two horizontal borders of a 1D zone onto the shorter end
    // line and turns them to the centre line.
    void AdjustHorLine(const VT_LineSegmentEnhanced& mainLine, VT_LineSegmentEnhanced& firstHorizontal,
                       VT_LineSegmentEnhanced& secondHorizontal, const VT_LineSegmentEnhanced& firstEnd,
                       const VT_LineSegmentEnhanced& secondEnd, VT_LineSegmentEnhanced& centreLine);
    // PDF417 or MicroPDF417 by the character blocks counted from both ends;
    // writes flags, scores, side flags and module-size estimates.
    void StatisticPdf417StartEndCharacters(VTRef<KJQ_CodeArea>& area, int startCount, int stopCount,
                                           int microStartCount, int microStopCount, const CodeConnBlock* startBlock,
                                           const CodeConnBlock* stopBlock, VT_LineSegmentEnhanced* startLine,
                                           VT_LineSegmentEnhanced* stopLine);
    // Share of 255 pixels along line; -1 when a vertex leaves the image.
    // Mode 1 skips the leading 255 pixels, 2 a lone last one, 3 both.
    // Returns the first examined index.
    int LineWRatio(VTMatrix* image, VT_LineSegmentEnhanced& line, float& whiteRatio, char mode);
    // Whether the contour behind line lineId stays close to it on both sides:
    // both mean deviations below meanLimit and both largest ones below
    // maxLimit. -1 picks 1 (pixel length / 64 from 64 pixels on) and
    // meanLimit + 1.
    bool IsOneGoodLine(int lineId, int meanLimit, int maxLimit);
    // Splits records (distance = gap to the next one) into dense clusters;
    // clusters[0] is the main one. Returns the position of the cluster
    // holding targetId, -1 for none.
    int FilterDenseLinearClusters(std::vector<IdAndDistanceAndDirection>& records,
                                  std::vector<std::pair<int, int>>& clusters, int targetId, float gap);
    // Centre line of a 1D or PDF417 zone between its two borders; records
    // first..last name lines (useLines) or blocks.
    void GenarateOneDOrPdf417CodeCenterLine(VT_LineSegmentEnhanced& centreLine,
                                            const VT_LineSegmentEnhanced& firstBorder,
                                            const VT_LineSegmentEnhanced& secondBorder,
                                            std::vector<IdAndDistanceAndDirection>& records, int first, int last,
                                            std::vector<VT_ContourLine>* lines, bool useLines,
                                            const VTPoint_<int>* point, std::vector<CodeConnBlock>* blocks);

protected:
    VTContourImg* m_contourImg;
};

}  // namespace kjq
}  // namespace veltrosan
