#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {

// OpenCV's affine warp of an 8-bit grey image with a constant border, bit
// for bit. The warp maps a pixel to its source point in 10-bit fixed point,
// summed from its column's and its row's parts, which depend on nothing
// but the pixel's place: made so here, each row is resampled on its own.
class GreyAffineWarp {
public:
    // out: size pixels of src warped by forward (2 x 3, src's points into
    // the warp), bilinear or nearest; false, out untouched, for an image or
    // resampling not served.
    static bool Warp(const cv::Mat& src, const cv::Mat& forward, cv::Size size, int interpolation, int border,
                     cv::Mat& out);
    // Only the pixels of part, which lies inside size, into out, part's size.
    static bool Warp(const cv::Mat& src, const cv::Mat& forward, cv::Size size, cv::Rect part, int interpolation,
                     int border, cv::Mat& out);
};

}  // namespace veltrosan
