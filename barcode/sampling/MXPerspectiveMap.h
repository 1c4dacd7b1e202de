#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {
namespace kjq {

// The perspective map of the four points from onto the four points to, as
// cv::getPerspectiveTransform gives it to the last bit, without its matrix
// objects: a singular system gives its zero map, 1 in the last corner.
void PerspectiveMap(const cv::Point2f* from, const cv::Point2f* to, cv::Matx33d& map);

// The maps of four fixed points onto many others, each as PerspectiveMap
// gives it. The first six columns of the system and their elimination
// depend on the fixed points alone: they are eliminated once, and each map
// carries the same steps through the columns that depend on its points.
// The location maps the same few sets of grid points for every symbol:
// each thread keeps the systems of its last few sets.
class PerspectiveMapFrom {
public:
    explicit PerspectiveMapFrom(const cv::Point2f* from);

    // The map of the fixed points onto to.
    void map(const cv::Point2f* to, cv::Matx33d& map) const;

private:
    friend void PerspectiveMap(const cv::Point2f* from, const cv::Point2f* to, cv::Matx33d& map);
    struct Kept;

    PerspectiveMapFrom() = default;
    // Eliminates the first six columns of the system of from.
    void solve(const cv::Point2f* from);

    cv::Point2f from_[4];
    bool singular_ = false;
    // The system row each place holds once the first six pivots are
    // swapped in: a map lays its columns down in that order at once, and
    // its elimination reads no pivot.
    int rows_[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // The eliminated rows of the first six columns, and the factor of each
    // place below a pivot row, by the place its row ends in.
    double upper_[6][6] = {};
    double factors_[8][6] = {};
};

}  // namespace kjq
}  // namespace veltrosan
