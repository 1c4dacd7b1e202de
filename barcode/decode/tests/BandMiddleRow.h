#pragma once

// The row the ordinary decode reads across an upright grey band.

#include <algorithm>
#include <vector>

#include <opencv2/core.hpp>

namespace decodetest {

// Widths (bar first) of the band's middle row thresholded halfway between
// its darkest and its lightest pixel; a trailing space is dropped.
inline std::vector<int> MiddleRowWidths(const cv::Mat& band)
{
    std::vector<int> widths;
    if (band.empty())
        return widths;
    const int y = band.rows / 2;
    int lo = 255;
    int hi = 0;
    for (int x = 0; x < band.cols; ++x) {
        lo = std::min<int>(lo, band.at<unsigned char>(y, x));
        hi = std::max<int>(hi, band.at<unsigned char>(y, x));
    }
    const int threshold = (lo + hi) / 2;
    bool dark = false;
    for (int x = 0; x < band.cols; ++x) {
        const bool d = band.at<unsigned char>(y, x) < threshold;
        if (widths.empty() && !d)
            continue;
        if (widths.empty() || d != dark)
            widths.push_back(0);
        dark = d;
        ++widths.back();
    }
    if (!widths.empty() && !dark)
        widths.pop_back();
    return widths;
}

}  // namespace decodetest
