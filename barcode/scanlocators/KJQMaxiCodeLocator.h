#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/CodeConnBlock.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTMatrix.h"
#include "localization/KJQBarcodeZoneLocatorBase.h"

namespace veltrosan {
namespace kjq {

class KJQCodeAreaUnit;

// Turns the contour analysis' MaxiCode bull's-eye candidates into zones:
// strongly rated blocks are taken as they are, the others are scored by
// the symmetry of their rings along four diameters. Blocks inside codes
// already decoded from this image (PatchCode aside) are skipped.
class VT_API KJQMaxiCodeLocator : public virtual KJQBarcodeZoneLocatorBase {
public:
    KJQMaxiCodeLocator(VTContourImg* image, std::vector<VTRef<KJQCodeAreaUnit>>& decodedUnits);
    ~KJQMaxiCodeLocator() override;

    std::vector<VTRef<KJQ_CodeArea>>& GetResultAreas() { return resultAreas; }

    // 0-100; radius receives the measured bull's-eye radius when a walk
    // pair was convincing.
    int CalMaxiCodeScore(CodeConnBlock& block, float& radius);

    // Run-length walks from (x, y) until darkRuns dark runs are complete or
    // the image ends; runs are signed (light positive, dark negative).
    // Return the pixels stepped (1 when starting on the border).
    int findHorizontalColorGrad(int x, int y, std::vector<int>& runs, int darkRuns, bool rightward);
    int findVerticalColorGrad(int y, int x, std::vector<int>& runs, int darkRuns, bool upward);
    // As above, but dark runs shorter than 0.3 of module do not count
    // (module estimates under 5 count every run).
    int findHorizontalColorGradEx(int x, int y, std::vector<int>& runs, int darkRuns, float module,
                                  bool rightward);
    int findVerticalColorGradEx(int y, int x, std::vector<int>& runs, int darkRuns, float module, bool upward);

    // Inner runs of even enough widths to be bull's-eye rings.
    static bool isValidDis(std::vector<int>& runs);
    // Summed width difference of two walks; -1 when either is too short.
    static int diffVecGrad(std::vector<int>& a, std::vector<int>& b);
    // Summed width difference between the two halves of one diameter; -1
    // when it holds fewer than 7 runs.
    static int diffVecGrad(std::vector<int>& runs);
    // Run-encodes the binary pixels along a line, stopping at the first
    // pixel outside the image.
    void segVector(std::vector<VTPoint_<int>>& pixels, std::vector<int>& runs);
    // Horizontal and vertical bull's-eye diameters through centre.
    void calCirlce(VTPoint_<int>& centre, float module, int& horizontal, int& vertical);
    void expandCircle(CodeConnBlock& block);

private:
    int walk(int x, int y, int dx, int dy, std::vector<int>& runs, int darkRuns, float module);
    // Score of one diameter through the block centre at angle degrees off
    // the measured axis; fills runs.
    int diagonalScore(const VTPoint_<int>& centre, int r, bool horizontalAxis, int angle, float radius);

    VTRef<VTMatrix> binaryImage;
    std::vector<VTRef<KJQ_CodeArea>> resultAreas;
};

}  // namespace kjq
}  // namespace veltrosan
