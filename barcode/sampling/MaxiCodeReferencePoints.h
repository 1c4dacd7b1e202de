#pragma once

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// Reference points of the MaxiCode sampler, in module coordinates of the
// 30 x 33 grid (column, row).
extern const VTPoint_<int> circlecenter;    // the bull's-eye centre
extern const VTPoint_<int> InnerLocPts[6];  // the six orientation clusters, clockwise from the top left
// Each cluster's inner point followed by its three outer modules.
extern const VTPoint_<int> locationpoints[24];

// Point k of a cluster: 0 its inner point, 1 to 3 its outer modules.
inline const VTPoint_<int>& gridPoint(int cluster, int k) { return locationpoints[cluster * 4 + k]; }

}  // namespace kjq
}  // namespace veltrosan
