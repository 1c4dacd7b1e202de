#pragma once

#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// The last small binary image a thread traced (every contour, with their
// tree) and the contours it gave: the image graphs of a zone trace equal
// crops one after the other. The points are kept in one list, so keeping
// them is a copy per contour, not a list; past its bounds (about 300 KB in
// all) an image is not kept.
class TracedContoursMemo {
public:
    using Contours = std::vector<std::vector<VTPoint_<int>>>;

    // Whether image (8-bit, one channel) is the one kept, pixel for pixel.
    bool Holds(const cv::Mat& image) const;
    // The kept image's contours and hierarchy, as its tracing gave them.
    void Give(Contours& contours, std::vector<cv::Vec4i>& hierarchy) const;
    // Keeps image and what its tracing gave, where they fit.
    void Keep(const cv::Mat& image, const Contours& contours, const std::vector<cv::Vec4i>& hierarchy);

private:
    static constexpr std::size_t kMostPixels = std::size_t{1} << 17;
    static constexpr std::size_t kMostPoints = std::size_t{1} << 14;
    static constexpr std::size_t kMostContours = std::size_t{1} << 10;

    bool valid_ = false;
    int rows_ = 0;
    int cols_ = 0;
    // Grown, never shrunk: the first rows_ * cols_ pixels and the first
    // 2 * ends_.back() coordinates (x, y of each point) are the kept ones.
    std::vector<unsigned char> pixels_;
    std::vector<int> coordinates_;
    std::vector<std::size_t> ends_;  // where each contour's points end
    std::vector<cv::Vec4i> hierarchy_;
};

}  // namespace veltrosan
