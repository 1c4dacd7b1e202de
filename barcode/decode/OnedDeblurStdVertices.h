#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Turns the zone's left and right sides (edges 3 and 1) onto the bars before
// a linear zone is cut upright for deblurring: each side is tried at whole
// degrees about its middle and kept where a band along it shows the steepest
// bar edges. The vertices are first multiplied by scale into image
// coordinates. True when a side was turned.
bool AdjustOnedLocVerticesForDeblurStd(VTMatrix* image, KJQ_CodeArea& area, int scale, float imageScale);

// The turn in whole degrees (0: none better) of sideLine, zone edge side
// (1 or 3), that gives band, the strip along it (corners top-left,
// top-right, bottom-right, bottom-left), its sharpest bar profile.
// moduleSizePx > 0 widens the strip by two modules.
int SeekMaxProjectPos(VTMatrix* image, int side, const VT_LineSegmentEnhanced& sideLine, const VTPoint_<int> band[4],
                      float moduleSizePx, float imageScale);

// Mean steepness of the flanks beside the peaks nearest to the first n
// positive samples: |profile[peak] - profile[valley]| / |peak - valley| over
// the peak's neighbouring valleys. 0 when no flank is found.
double CalcImgProjVal(int n, const int* samples, const std::vector<int>& peaks, const std::vector<int>& valleys,
                      const double* profile, int length);

// out[0]: the last valley before position, out[1]: the first after; -1 for a
// missing one. valleys ascend.
void SeekPeakPosNeighbourValleyPos(int position, const std::vector<int>& valleys, int out[2]);

}  // namespace kjq
}  // namespace veltrosan
