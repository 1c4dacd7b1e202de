#pragma once

#include <vector>

#include "falvex/VTMatrix.h"

namespace veltrosan {
namespace kjq {

// Finds the bar/space edge columns (increasing x) across an upright grey
// image of a linear code; width is the image width, column a column inside
// the code. False when too few edges show.
using OneDEdgeSearchFunc = bool (*)(VTMatrix* image, std::vector<int>& edges, int width, int column);

// The one-dimensional deblurring's profile segmentation takes this seam over
// once it exists; until then a plain gradient-peak search stands in.
void SetOneDEdgeSearch(OneDEdgeSearchFunc func);
OneDEdgeSearchFunc GetOneDEdgeSearch();

// The stand-in: peaks of the column profile's gradient, at least 3 columns
// apart and at least a fifth of the strongest.
bool GradientPeakEdges(VTMatrix* image, std::vector<int>& edges, int width, int column);

}  // namespace kjq
}  // namespace veltrosan
