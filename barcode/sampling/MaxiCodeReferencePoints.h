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

}  // namespace kjq
}  // namespace veltrosan
