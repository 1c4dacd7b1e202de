#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// OpenCV's contour tree of image (RETR_TREE, CHAIN_APPROX_NONE) against the
// kit's: every contour, point for point, in the same order, with the same
// hierarchy.
inline void ExpectContoursAsOpenCv(const cv::Mat& image, const std::vector<std::vector<VTPoint_<int>>>& contours,
                                   const std::vector<cv::Vec4i>& hierarchy, const std::string& name)
{
    std::vector<std::vector<cv::Point>> expected;
    std::vector<cv::Vec4i> expectedHierarchy;
    cv::findContours(image.clone(), expected, expectedHierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
    ASSERT_EQ(contours.size(), expected.size()) << name;
    EXPECT_EQ(hierarchy, expectedHierarchy) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(contours[i].size(), expected[i].size()) << name << " contour " << i;
        for (size_t k = 0; k < expected[i].size(); ++k)
            ASSERT_TRUE(contours[i][k].x == expected[i][k].x && contours[i][k].y == expected[i][k].y)
                << name << " contour " << i << " point " << k;
    }
}

// Noise of the given density: each pixel ink with a value of 1 to 255.
inline cv::Mat ContourNoise(cv::RNG& rng, int rows, int cols, int percent)
{
    cv::Mat image(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image.at<uint8_t>(y, x) = rng.uniform(0, 100) < percent ? static_cast<uint8_t>(rng.uniform(1, 256)) : 0;
    return image;
}

}  // namespace veltrosan
