#pragma once

#include <vector>

#include "falvex/CodeConnBlock.h"
#include "falvex/ContourInfo.h"
#include "localization/KJQBarcodeZoneContourLocator.h"

namespace veltrosan {
namespace kjq {

// Keeps the contours the contour classification took for DataMatrix whose
// shape shows the finder's solid L: two adjacent straight sides meeting
// near a right angle. Each becomes a block with the L corner as its last
// vertex, largest contour first.
class VT_API KJQDMContourLocator : public KJQBarcodeZoneContourLocator {
public:
    explicit KJQDMContourLocator(VTContourImg* image);
    ~KJQDMContourLocator() override = default;

    // Appends this call's accepted blocks to the locator's list and returns
    // it; blocks of equal point count keep the candidates' order.
    std::vector<CodeConnBlock>* GetAllDatamatrixContour();
    // 0 when the shape fails, else the L corner's score (59 to 100); the
    // contour keeps its DataMatrix flag, and block is filled, only from 81.
    int RejudgeDataMatrix(ContourInfo& info, std::vector<VTPoint_<int>>& points, int contourIndex,
                          CodeConnBlock& block);

    const std::vector<CodeConnBlock>& GetBlocks() const { return dmBlocks; }

private:
    // 0 for a shape without one L, else the corner's score; legs: the L's
    // first side (the second follows it).
    int ScoreLCorner(ContourInfo& info, int contourIndex, int& legs);

    std::vector<CodeConnBlock> dmBlocks;
};

// Larger contours first.
VT_API bool sortByContourPixelNum(const CodeConnBlock& a, const CodeConnBlock& b);

}  // namespace kjq
}  // namespace veltrosan
