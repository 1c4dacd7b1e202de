/*
 * Holds GreyAffineWarp::Warp to cv::warpAffine, which serves as the reference. Each trial draws a
 * source, a 2x3 matrix and an output size from one seeded generator, counts the pixels where the
 * two results differ, then warps a random rectangle alone and compares it with the same part of
 * the reference. The second test passes arguments that must be turned down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/GreyAffineWarp.h"

using namespace veltrosan;

// OpenCV's warp, bit for bit, over turns with and without scaling about the
// centre, shears, a scale-up whose points fall about the resampler's half
// steps, a float matrix, a source that is part of a wider image, outputs
// larger and smaller than the source, and both resamplings, whole and in
// parts.
TEST(GreyAffineWarp, IsOpenCvsWarp)
{
    cv::RNG rng(3);
    for (int trial = 0; trial < 120; ++trial) {
        const int cols = rng.uniform(1, 300), rows = rng.uniform(1, 200);
        cv::Mat wide(rows + 5, cols + 9, CV_8UC1);
        rng.fill(wide, cv::RNG::UNIFORM, 0, 256);
        // Random pixels of wide surround src (4 columns left, 5 right, 3 rows above, 2 below), so
        // a read past its edge brings in noise instead of the border value.
        const cv::Mat src = wide(cv::Rect(4, 3, cols, rows));
        cv::Mat forward;
        switch (trial % 4) {
        case 0:
            forward = cv::getRotationMatrix2D(cv::Point2f(cols / 2.0f, rows / 2.0f), rng.uniform(-180.0, 180.0),
                                              rng.uniform(0.5, 3.0));
            break;
        case 1:
            forward = (cv::Mat_<double>(2, 3) << rng.uniform(-2.0, 2.0), rng.uniform(-2.0, 2.0),
                       rng.uniform(-100.0, 100.0), rng.uniform(-2.0, 2.0), rng.uniform(-2.0, 2.0),
                       rng.uniform(-100.0, 100.0));
            break;
        case 2:
            // The inverse takes output column X to X / 3 + 7/64. OpenCV resamples in steps of 1/32
            // and 7/64 is 3.5 of them, so columns 0, 3, 6 and so on land midway between two steps,
            // where the rounding decides. Rows do the same with 3/64, or 1.5 steps.
            forward = (cv::Mat_<double>(2, 3) << 3, 0, -3.0 * 7 / 64, 0, 3, -3.0 * 3 / 64);
            break;
        default: {
            const double a = rng.uniform(0.0, 2 * CV_PI);
            forward = (cv::Mat_<double>(2, 3) << std::cos(a), std::sin(a), cols / 2.0 + rng.uniform(-5.0, 5.0),
                       -std::sin(a), std::cos(a), rows / 2.0 + rng.uniform(-5.0, 5.0));
        }
        }
        // 7 and 4 share no factor, so float matrices reach all four kinds: trials 0, 7, 14 and 21
        // are kinds 0, 3, 2 and 1.
        if (trial % 7 == 0)
            forward.convertTo(forward, CV_32F);
        const cv::Size size(rng.uniform(1, 400), rng.uniform(1, 300));
        for (const int interpolation : {cv::INTER_LINEAR, cv::INTER_NEAREST}) {
            SCOPED_TRACE("trial " + std::to_string(trial) + " interpolation " + std::to_string(interpolation));
            const int border = rng.uniform(0, 256);
            cv::Mat expected;
            cv::warpAffine(src, expected, forward, size, interpolation, cv::BORDER_CONSTANT, cv::Scalar(border));
            cv::Mat out;
            ASSERT_TRUE(GreyAffineWarp::Warp(src, forward, size, interpolation, border, out));
            ASSERT_EQ(out.size(), expected.size());
            EXPECT_EQ(cv::countNonZero(out != expected), 0);
            // A part made alone is the whole warp's part.
            const int x = rng.uniform(0, size.width), y = rng.uniform(0, size.height);
            // uniform leaves out its upper bound, so the part stays inside the output: with width
            // 10 and x 7 it is 1 to 3 columns wide.
            const cv::Rect part(x, y, rng.uniform(1, size.width - x + 1), rng.uniform(1, size.height - y + 1));
            cv::Mat piece;
            ASSERT_TRUE(GreyAffineWarp::Warp(src, forward, size, part, interpolation, border, piece));
            ASSERT_EQ(piece.size(), part.size());
            EXPECT_EQ(cv::countNonZero(piece != expected(part)), 0);
        }
    }
}

TEST(GreyAffineWarp, RefusesWhatItDoesNotServe)
{
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 2, 0, 1, 3);
    cv::Mat out;
    EXPECT_FALSE(GreyAffineWarp::Warp(cv::Mat(8, 8, CV_8UC3), shift, cv::Size(8, 8), cv::INTER_LINEAR, 0, out));
    EXPECT_FALSE(GreyAffineWarp::Warp(cv::Mat(8, 8, CV_8UC1), shift, cv::Size(8, 8), cv::INTER_CUBIC, 0, out));
    EXPECT_FALSE(GreyAffineWarp::Warp(cv::Mat(8, 8, CV_8UC1), cv::Mat::eye(3, 3, CV_64F), cv::Size(8, 8),
                                      cv::INTER_LINEAR, 0, out));
    // The part asks for columns 4 to 8 of an output whose last column is 7.
    EXPECT_FALSE(GreyAffineWarp::Warp(cv::Mat(8, 8, CV_8UC1), shift, cv::Size(8, 8), cv::Rect(4, 0, 5, 8),
                                      cv::INTER_LINEAR, 0, out));
    EXPECT_TRUE(out.empty());
}
