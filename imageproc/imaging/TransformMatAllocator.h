#pragma once

#include <opencv2/core.hpp>

namespace veltrosan {

// OpenCV's allocator with the 3x3 matrices of doubles (the transforms and
// inverses each zone's stages make and drop) in one block each for OpenCV's
// record and the nine values, blocks kept per thread; OpenCV's own takes two
// heap blocks for every matrix. Other shapes are OpenCV's.
cv::MatAllocator* TransformMatAllocator();

// m as cv::Mat::create(3, 3, CV_64FC1) makes it, its values unset, a new
// matrix taken through TransformMatAllocator.
void CreateTransformMat(cv::Mat& m);

}  // namespace veltrosan
