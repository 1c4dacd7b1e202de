#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {
namespace kjq {

// The perspective map of the four points from onto the four points to, as
// cv::getPerspectiveTransform gives it to the last bit, without its matrix
// objects: a singular system gives its zero map, 1 in the last corner.
void PerspectiveMap(const cv::Point2f* from, const cv::Point2f* to, cv::Matx33d& map);

}  // namespace kjq
}  // namespace veltrosan
