/*
 * Copies a small traced image and its contours into flat buffers, and builds the contour lists
 * back from them. A caller asks Holds first and calls Give only after a true answer, since Give
 * does not look at valid_ itself; after a false one it traces and passes the result to Keep. A
 * Keep ends what was held before, even when the new image is then refused.
 */
#include "text/TracedContoursMemo.h"

#include <cstring>

namespace veltrosan {

static_assert(sizeof(VTPoint_<int>) == 2 * sizeof(int), "a point is kept as its two coordinates");

bool TracedContoursMemo::Holds(const cv::Mat& image) const
{
    if (!valid_ || image.rows != rows_ || image.cols != cols_)
        return false;
    const std::size_t width = static_cast<std::size_t>(cols_);
    const unsigned char* kept = pixels_.data();
    // Compared row by row, since the rows of a Mat may lie apart in memory while the kept ones
    // follow one another without gaps.
    for (int y = 0; y < rows_; ++y, kept += width)
        if (std::memcmp(image.ptr<unsigned char>(y), kept, width) != 0)
            return false;
    return true;
}

void TracedContoursMemo::Give(Contours& contours, std::vector<cv::Vec4i>& hierarchy) const
{
    contours.resize(ends_.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        std::vector<VTPoint_<int>>& points = contours[i];
        points.resize(ends_[i] - begin);
        if (!points.empty())
            std::memcpy(static_cast<void*>(points.data()), coordinates_.data() + 2 * begin,
                        points.size() * sizeof(VTPoint_<int>));
        begin = ends_[i];
    }
    hierarchy = hierarchy_;
}

void TracedContoursMemo::Keep(const cv::Mat& image, const Contours& contours,
                              const std::vector<cv::Vec4i>& hierarchy)
{
    // Cleared first and set again only at the end, so an early return or a failed allocation
    // leaves nothing held, not a mix of two images.
    valid_ = false;
    // Pages are far past the bounds: their contours are not even counted.
    const std::size_t pixels = static_cast<std::size_t>(image.rows) * static_cast<std::size_t>(image.cols);
    if (pixels > kMostPixels || contours.size() > kMostContours || hierarchy.size() != contours.size())
        return;
    std::size_t points = 0;
    for (const auto& c : contours)
        points += c.size();
    if (points > kMostPoints)
        return;
    rows_ = image.rows;
    cols_ = image.cols;
    if (pixels_.size() < pixels)
        pixels_.resize(pixels);
    const std::size_t width = static_cast<std::size_t>(cols_);
    for (int y = 0; y < rows_; ++y)
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * width, image.ptr<unsigned char>(y), width);
    if (coordinates_.size() < 2 * points)
        coordinates_.resize(2 * points);
    ends_.clear();
    std::size_t end = 0;
    for (const auto& c : contours) {
        if (!c.empty())
            std::memcpy(coordinates_.data() + 2 * end, static_cast<const void*>(c.data()),
                        c.size() * sizeof(VTPoint_<int>));
        // Contours of 3, 0 and 2 points give ends 3, 3 and 5: the empty one repeats the end before
        // it, and the third starts at coordinate 6.
        end += c.size();
        ends_.push_back(end);
    }
    hierarchy_ = hierarchy;
    valid_ = true;
}

}  // namespace veltrosan
