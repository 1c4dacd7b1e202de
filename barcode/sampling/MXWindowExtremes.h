#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {
namespace kjq {

// The erosion (window minima) and the dilation (window maxima) of an 8-bit
// image by a kx x ky rectangle with the centred anchor, in one pass, as
// VTBlur::Morphology gives each: a window ignores what lies outside the
// image, and a view reads the pixels of its parent around it. false for an
// image that is not 8-bit grey or a kernel under one pixel.
bool WindowExtremes(const cv::Mat& src, int kx, int ky, cv::Mat& eroded, cv::Mat& dilated);

}  // namespace kjq
}  // namespace veltrosan
