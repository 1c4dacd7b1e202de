#pragma once

#include <climits>
#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/CodeConnBlock.h"
#include "localization/IdAndDistanceAndDirection.h"
#include "localization/KJQBarcodeZoneContourLocator.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// Chains the contour analysis' DataBar blocks into zones: from a seed block
// it walks across the bars both ways, taking parallel neighbours of similar
// length found through the polygon index, and frames the chain by lines
// through the seed's ends and the outer sides of its outermost blocks.
class VT_API KJQDataBarContourLocator : public KJQBarcodeZoneContourLocator {
public:
    static constexpr int kNoReference = INT_MAX;

    explicit KJQDataBarContourLocator(VTContourImg* image);
    ~KJQDataBarContourLocator() override;

    // Appends a zone per chain, then sorts zones largest first.
    void CalcAssembledDataBarCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones);
    // True when the chain grown from seed became a zone.
    bool AssemblingDataBarCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones, int seed);
    // The main side of block facing referenceAngle (kNoReference: either),
    // squared to the block's direction and blockLength long.
    static void GetDataBarConnBlockMainLine(const CodeConnBlock& block, VT_LineSegmentEnhanced& line,
                                            int referenceAngle);

private:
    // Blocks of the band not yet in the group that continue the chain from
    // current; each gets bit 1 and its signed distance from seedLine.
    void collectNeighbours(const CodeConnBlock& current, const VT_LineSegmentEnhanced& line, int searchAngle,
                           int shiftAngle, int seedLength, int band, const VT_LineSegmentEnhanced& seedLine,
                           std::vector<IdAndDistanceAndDirection>& found);

    std::vector<CodeConnBlock>* connBlocks = nullptr;
    // Per block: bit 0 in an assembled zone, bit 1 in the group being grown.
    std::vector<unsigned char> blockFlags;
};

}  // namespace kjq
}  // namespace veltrosan
