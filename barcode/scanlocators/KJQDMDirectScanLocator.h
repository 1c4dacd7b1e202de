#pragma once

#include <vector>

#include "scanlocators/KJQDirectScanLocatorBase.h"

namespace veltrosan {
namespace kjq {

// Confirms a run of equal runs on a row as a dashed DataMatrix side: walks
// the neighbouring sides, tells solid from dashed and intersects the four
// side lines into the symbol's corners.
class VT_API KJQDMDirectScanLocator : public KJQDirectScanLocatorBase {
public:
    explicit KJQDMDirectScanLocator(VTContourImg* image);
    ~KJQDMDirectScanLocator() override;

    // xStart..xEnd: the equal runs on row; runCount: those beyond the
    // scanner's first five.
    bool StrengthenVerificationOfCodeCharacterOfDataMatrix(int row, int xStart, int xEnd, int runCount,
                                                           float moduleSize);
    // Walks from (x, y) in direction (0 left, 1 up, 2 right, 3 down) to a
    // side. kind on entry: -1 either, 1 solid only, 0 dashed only; on return
    // 1 solid, 0 dashed, -1 none, with the side's two ends in points.
    bool JudgeHalfLineIsDataMatrixDashedOrSolidBorder(int x, int y, VTPoint_<int>* points, int minLength,
                                                      int maxLength, int maxRuns, float moduleSize, char direction,
                                                      int& kind, bool extendEnd) const;

    // Per zone edge, the side the border search starts from; set by every
    // successful verification.
    std::vector<int> boundarySearchDirections;
};

}  // namespace kjq
}  // namespace veltrosan
