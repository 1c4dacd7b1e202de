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

    // Module sizes per side pair from the two pitches and the lattice angle.
    void GetInitialModuleSize();
    // Scales both images and the zone's pitches, mark sizes, corners and
    // mark centres by factor about origin.
    void ScaleImgAndInfos(float factor, const VTPoint_<int>& origin);
    // Replaces the zone's rough corners by the extent of the marks on the
    // projection profiles of the rectified area; also measures the profile
    // contrast and the extremes per direction (columns, rows).
    void RelocateInitialBoundary(bool& extentChanged, float& contrast, int* extremeCounts);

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
};

// Moves every segment by distance in direction (VT_LS_Translating_Direction).
VT_API void TranslateLines(std::vector<LineSegmentInfos>& lines, int direction, int distance);

}  // namespace kjq
}  // namespace veltrosan
