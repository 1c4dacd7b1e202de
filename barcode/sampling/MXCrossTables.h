#pragma once

#include <opencv2/core.hpp>

#include "ostrune/VTPoint.h"
#include "ostrune/VTRect.h"

namespace veltrosan {
namespace kjq {

// The cross tests of the MaxiCode location: whether a pixel or one of its
// four neighbours has a value, one at a time or as a table of a rectangle.

// Whether the pixel at p or one of its four neighbours inside the image has
// the value want.
bool crossHas(const cv::Mat& f, const VTPoint_<int>& p, unsigned char want);

// The cross tests of the rectangle's pixels whose cross lies inside it, row
// ly's columns [from[ly], to[ly]): 1 where the test holds, the rest unset.
void crossTable(const cv::Mat& f, const VTRect_<int>& r, unsigned char want, const int* from, const int* to,
                unsigned char* hits);

}  // namespace kjq
}  // namespace veltrosan
