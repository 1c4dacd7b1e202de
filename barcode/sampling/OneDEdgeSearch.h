#pragma once

#include <vector>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Finds the bar/space edge columns (increasing x) across an upright grey
// image of a linear code; width is the image width, column a column inside
// the code. False when too few edges show.
using OneDEdgeSearchFunc = bool (*)(VTMatrix* image, std::vector<int>& edges, int width, int column);

// The deblurring's profile segmentation (segmentGrad) by default; tests may
// put a recording search in its place, and nullptr restores the default.
void SetOneDEdgeSearch(OneDEdgeSearchFunc func);
OneDEdgeSearchFunc GetOneDEdgeSearch();

}  // namespace kjq
}  // namespace veltrosan
