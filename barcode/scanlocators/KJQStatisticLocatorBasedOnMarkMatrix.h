#pragma once

#include <utility>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "scanlocators/MarkMatrixLocatorEntry.h"
#include "falvex/ContourInfo.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTSpatialIndexOfMarkMatrix.h"
#include "ostrune/VTQuad.h"

namespace veltrosan {
class KJQ_BarcodeReaderTaskSetting;
namespace kjq {

enum TargetCodeType : int { TCT_DPM_MATRIX = 1, TCT_HEXAGON_MATRIX = 2, TCT_DOTCODE = 3 };

// One size class of candidate marks (bounding-box ranges, inclusive).
struct ContourType {
    int typicalWidth = 0;
    int typicalHeight = 0;
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
};

// Finds codes whose modules are separate marks on a lattice (DotCode, dot
// peened or etched DataMatrix, hexagonal lattices) from the contours of a
// binary image alone: mark-like contours are grouped into size classes,
// dense groups of 32-pixel blocks become regions, and in each region the
// lattice directions, the pitch and the four bounds are measured from the
// mark centres. Touching marks are parted by eroding with growing kernels.
// A region is {first row, last row, first column, last column, level}.
class VT_API KJQStatisticLocatorBasedOnMarkMatrix {
public:
    KJQStatisticLocatorBasedOnMarkMatrix(const VTMatrix* image, VTContourImg* contourImg, TargetCodeType type,
                                         KJQ_BarcodeReaderTaskSetting* settings);
    KJQStatisticLocatorBasedOnMarkMatrix(const KJQStatisticLocatorBasedOnMarkMatrix&) = delete;
    KJQStatisticLocatorBasedOnMarkMatrix& operator=(const KJQStatisticLocatorBasedOnMarkMatrix&) = delete;

    // The morphology loop over the plain and the processed images.
    void CalcPossibleCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, bool secondPass);
    // -1 without a contour image, else the smallest mark side seen (INT_MAX: none).
    int DoCodeAreaLocalization(std::vector<VTRef<KJQ_CodeArea>>& zones, bool secondPass);
    int SelectContoursWithPossibleShape(std::vector<int>& ids);
    void ClassifyContourEnhanced(std::vector<int>& ids, std::vector<VTPoint_<int>>& centres);
    static bool OneDCluster(std::vector<int>& histogram, std::vector<int>& centres,
                            std::vector<std::pair<int, int>>& clusters, int binCount, int minPeak);
    void GetPointsInMatrix(const int* region, std::vector<int>& ids);
    void CodeAreaListFilter(std::vector<VTRef<KJQ_CodeArea>>& zones);
    // Inside or on the border of a convex quad of either winding.
    static bool isPointInQuad(int x, int y, const VTPoint_<int>* quad);

    // Lattice directions, pitch and zones of one region.
    void CalcPossibleBoundWithPointSet(std::vector<VTRef<KJQ_CodeArea>>& zones, std::vector<int>& marks,
                                       const int* region, int classIndex, int pitch);
    // Flat (direction A, direction B, score) triples.
    void CalcDirections(std::vector<int>& marks, int classIndex, std::vector<int>& candidates, int pitch);
    static void EnhanceArray(const int* source, int* target, int count, int reach);
    static void Findpeaks(std::vector<std::pair<int, int>>& peaks, const int* values, int count, int reach);
    int GetUnDirectedModuleSize(const int* region, int classIndex, int blockSide);
    void GetDirectedModuleSize(int classIndex, const std::vector<int>& marks, MarkMatrixBarcodeInfo& info);
    int ExtendPointSet(const int* region, std::vector<int>& marks, MarkMatrixBarcodeInfo& info, int classIndex);
    static void fixModuleSize(int& pitch, std::vector<int>& lengths, int minimum);
    static int testModuleSize(const std::vector<int>& lengths, int pitch);
    void CalcInsideCodeAreaMidPoint(MarkMatrixBarcodeInfo& info, std::vector<int>& marks, std::vector<int>& outside,
                                    int classIndex);

    // Code bounds on the lattice; true when bounds were found and written.
    bool LocateBoundWith90DegreeMatrix(std::vector<int>& marks, int blockSide, const int* region,
                                       MarkMatrixBarcodeInfo& info, int classIndex);
    bool LocateBoundWith60DegreeMatrix(std::vector<int>& marks, int blockSide, const int* region,
                                       MarkMatrixBarcodeInfo& info, int classIndex);
    void Projection(int angle, const int* region, const std::vector<int>& marks, std::vector<int>& histogram,
                    int blockSide, int binSize, int classIndex, const VT_Quad* limit,
                    std::vector<std::pair<int, int>>* extents) const;
    static void FixBound(MarkMatrixBarcodeInfo& info);
    static void AdjustBoundOfCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int width, int height);
    static double CalcTwoPtsDistanceTo(const VTPoint_<int>& a, const VTPoint_<int>& b);

    // For the tests: the classes and mark centres of the last pass.
    std::vector<ContourType>& ContourTypes() { return contourTypes; }
    std::vector<std::vector<VTPoint_<int>>>& TypeCentres() { return typeCentres; }
    VTSpatialIndexOfMarkMatrix* SpatialIndex() { return spatialIndex.get(); }

private:
    bool IsNeedExiting() const;
    int QuietZone() const;
    // The selected ids of the blocks covered by p's half window of reach r.
    void NeighbourCandidates(const VTPoint_<int>& p, int r, std::vector<int>& out) const;
    void ClearRegion(const int* region);
    void NoteContourInBlock(int id, const VTPoint_<int>& centre);

    VTRef<VTContourImg> contourImage;
    const VTMatrix* inputImage = nullptr;
    VTContourImg* callerContourImg = nullptr;
    VTRef<VTMatrix> preparedImage;
    std::vector<std::vector<VTPoint_<int>>>* contourPoints = nullptr;
    std::vector<ContourInfo>* contourInfos = nullptr;
    VTRef<VTMatrix> workImage;
    std::vector<ContourType> contourTypes;
    std::vector<VTPoint_<int>> candidateCentres;
    std::vector<std::vector<VTPoint_<int>>> typeCentres;
    std::vector<std::vector<int>> typeWidthHistograms;
    std::vector<std::vector<int>> typeHeightHistograms;
    bool morphologyApplied = false;
    VTRef<VTSpatialIndexOfMarkMatrix> spatialIndex;
    int roundCount = 0;
    TargetCodeType targetType;
    KJQ_BarcodeReaderTaskSetting* taskSetting = nullptr;
    // Per level-0 block, the contours of plausible point count centred there.
    std::vector<std::vector<int>> blockContours;
};

// (score, operation, side) candidates, highest score first.
bool operationComp(const std::vector<int>& a, const std::vector<int>& b);
// (position, value) pairs, highest value first.
bool pairComp2(const std::pair<int, int>& a, const std::pair<int, int>& b);
void mergeCluster(std::vector<std::pair<int, int>>& clusters, std::vector<int>& centres);
// bounds = (lo, hi); hi is one past the last bin of the code; lo == hi when none.
void FindTwoBound(std::vector<int>& histogram, int* bounds, bool isDotCode, bool stopAtEmpty, int maxGap,
                  const std::vector<std::pair<int, int>>* extents);
bool CheckNeedFindBoundAgain(const std::vector<int>& histogram, const int* bounds);
void FindFourVertex(std::vector<VTPoint_<int>>& corners, const int* directions, const int* pitches, const int* bounds,
                    const int* region, int blockSide);

}  // namespace kjq
}  // namespace veltrosan
