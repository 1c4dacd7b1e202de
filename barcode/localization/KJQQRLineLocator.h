#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "localization/KJQLineSegsLocatorBase.h"
#include "localization/KJQQRLocatorBase.h"

namespace veltrosan {
namespace kjq {

// QR finder-pattern candidates from line segments: a line and the two lines
// meeting its ends at right angles (a U) are taken as sides of one of the
// pattern's nested squares; the outer square is rebuilt and the lines inside
// it are scored.
class VT_API KJQQRLineLocator : public KJQLineSegsLocatorBase, public KJQQRLocatorBase {
public:
    KJQQRLineLocator(VTContourImg* image, unsigned char* lineMarks, std::uint64_t formats);
    ~KJQQRLineLocator() override;

    // Appends the recognised pattern; lineIndex becomes -1 when the search
    // must give up (time-out or failed marking).
    bool IsQRPattern(NearbyLinePropety* nearby, std::vector<AssemblingQRPatternInfo>& patterns, int& lineIndex);
    // The lines inside quad as (id, class: 0 along angleA, 1 along angleB,
    // -1 neither); returns the count of long ones, -1 on a time-out.
    int StatisticQRPatternInsideLines(std::vector<std::pair<int, int>>& lines, VTPoint_<int>* quad,
                                      NearbyLinePropety* nearby, float* moduleSizes, int& lineIndex, int angleA,
                                      int angleB);
    // Finds the side opposite the main line and corrects the far corners.
    bool AccurateQRPatternPts(VTPoint_<int>* quad, int& lineIndex, NearbyLinePropety* nearby,
                              float& oppositeLength);
    // For each edge of an inner square the parallel line of the next square out.
    void CalcOuterLayerPts(VT_LineSegmentEnhanced* edges, std::pair<int, bool>* outer, float* moduleSizes,
                           bool middleLayer);
    // Alternating module bands (7, 5 or 3) along a to b; -1 when fewer than minLayers.
    int CalcQRLayerByScanLine(const VTPoint_<int>& a, const VTPoint_<int>& b, char minLayers);
};

}  // namespace kjq
}  // namespace veltrosan
