#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/BilinearRowResampler.h"

using namespace veltrosan;

namespace {

// OpenCV's remap of the map row, and the resampler's, pixel for pixel.
void ExpectRemapOf(const cv::Mat& src, const cv::Mat& xy, const cv::Mat& fractions, int border)
{
    cv::Mat expected;
    cv::remap(src, expected, xy, fractions, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(border));
    std::vector<unsigned char> out(static_cast<size_t>(xy.cols));
    ASSERT_TRUE(BilinearRowResampler::Serves(src));
    BilinearRowResampler(src, static_cast<unsigned char>(border))
        .Row(xy.ptr<short>(0), fractions.ptr<unsigned short>(0), xy.cols, out.data());
    for (int i = 0; i < xy.cols; ++i) {
        const short* p = xy.ptr<short>(0) + 2 * i;
        ASSERT_EQ(out[static_cast<size_t>(i)], expected.at<unsigned char>(0, i))
            << "pixel " << i << " at " << p[0] << ", " << p[1] << " fraction " << fractions.at<unsigned short>(0, i)
            << " in " << src.cols << " x " << src.rows;
    }
}

}  // namespace

// Every fraction pair over 2 x 2 patches whose weighted sum falls on or next
// to a rounding step, where a weight off by one would show, eight patches at
// a time as the blend of pixels inside takes them.
TEST(BilinearRowResampler, EveryFractionRoundsAsOpenCv)
{
    cv::RNG rng(7);
    constexpr int kPatches = 64;
    cv::Mat src(3 * kPatches, 3, CV_8UC1, cv::Scalar(0));
    cv::Mat xy(1, kPatches, CV_16SC2);
    for (int k = 0; k < kPatches; ++k)
        xy.at<cv::Vec2s>(0, k) = cv::Vec2s(0, static_cast<short>(3 * k));
    for (int f = 0; f < 1024; ++f) {
        const int fx = f & 31, fy = f >> 5;
        const int weights[4] = {(32 - fx) * (32 - fy), fx * (32 - fy), (32 - fx) * fy, fx * fy};
        for (int k = 0, tries = 0; k < kPatches && tries < 100000; ++tries) {
            int v[4];
            int sum = 0;
            for (int j = 0; j < 4; ++j) {
                v[j] = rng.uniform(0, 256);
                sum += v[j] * weights[j];
            }
            // A quarter of the patches at random, the rest on a step.
            const int rest = sum % 1024;
            if (k >= kPatches / 4 && rest != 511 && rest != 512 && tries + 1 < 100000)
                continue;
            for (int j = 0; j < 4; ++j)
                src.at<unsigned char>(3 * k + j / 2, j % 2) = static_cast<unsigned char>(v[j]);
            ++k;
        }
        SCOPED_TRACE("fraction " + std::to_string(f));
        ExpectRemapOf(src, xy, cv::Mat(1, kPatches, CV_16UC1, cv::Scalar(f)), 0);
    }
}

// Maps in and around images from one pixel up, a source that is part of a
// wider image, points far outside and on the last row and column, where the
// neighbours beyond are the border.
TEST(BilinearRowResampler, BorderAndEdgesAsOpenCv)
{
    cv::RNG rng(11);
    const cv::Size sizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {5, 3}, {37, 23}, {300, 200}};
    for (const cv::Size& size : sizes) {
        cv::Mat wide(size.height + 4, size.width + 9, CV_8UC1);
        rng.fill(wide, cv::RNG::UNIFORM, 0, 256);
        const cv::Mat part = wide(cv::Rect(5, 2, size.width, size.height));
        const cv::Mat alone = part.clone();
        for (const cv::Mat* src : {&part, &alone}) {
            for (int trial = 0; trial < 20; ++trial) {
                const int n = rng.uniform(1, 90);
                cv::Mat xy(1, n, CV_16SC2);
                cv::Mat fractions(1, n, CV_16UC1);
                for (int i = 0; i < n; ++i) {
                    const int kind = rng.uniform(0, 8);
                    cv::Vec2s& p = xy.at<cv::Vec2s>(0, i);
                    if (kind < 4)
                        p = cv::Vec2s(static_cast<short>(rng.uniform(0, size.width)),
                                      static_cast<short>(rng.uniform(0, size.height)));
                    else if (kind < 7)
                        p = cv::Vec2s(static_cast<short>(rng.uniform(-2, size.width + 2)),
                                      static_cast<short>(rng.uniform(-2, size.height + 2)));
                    else
                        p = cv::Vec2s(static_cast<short>(rng.uniform(-32768, 32768)),
                                      static_cast<short>(rng.uniform(-32768, 32768)));
                    fractions.at<unsigned short>(0, i) = static_cast<unsigned short>(rng.uniform(0, 1024));
                }
                ExpectRemapOf(*src, xy, fractions, rng.uniform(0, 256));
            }
        }
    }
    EXPECT_FALSE(BilinearRowResampler::Serves(cv::Mat(4, 4, CV_8UC3)));
    EXPECT_FALSE(BilinearRowResampler::Serves(cv::Mat(2, 40000, CV_8UC1)));
}

// Long runs of points inside, on the last column and row that blend inside
// among them, broken by one point just outside at each place in turn: the
// runs blend many pixels at a time and must stop short of the point outside
// and pick up after it.
TEST(BilinearRowResampler, RunsInsideBrokenAsOpenCv)
{
    cv::RNG rng(13);
    cv::Mat wide(40, 60, CV_8UC1);
    rng.fill(wide, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat src = wide(cv::Rect(3, 2, 50, 30));
    constexpr int kRun = 70;
    const cv::Vec2s outside[] = {{49, 5}, {7, 29}, {-1, 3}, {4, -1}, {-3000, 20000}};
    for (int at = 0; at < kRun; ++at) {
        cv::Mat xy(1, kRun, CV_16SC2);
        cv::Mat fractions(1, kRun, CV_16UC1);
        for (int i = 0; i < kRun; ++i) {
            const int corner = rng.uniform(0, 4);
            xy.at<cv::Vec2s>(0, i) = cv::Vec2s(static_cast<short>(corner & 1 ? 48 : rng.uniform(0, 49)),
                                               static_cast<short>(corner & 2 ? 28 : rng.uniform(0, 29)));
            fractions.at<unsigned short>(0, i) = static_cast<unsigned short>(rng.uniform(0, 1024));
        }
        xy.at<cv::Vec2s>(0, at) = outside[at % 5];
        SCOPED_TRACE("outside at " + std::to_string(at));
        ExpectRemapOf(src, xy, fractions, rng.uniform(0, 256));
    }
}

// Rows of smooth maps, as warps make them: steps along a row from a fifth of
// a pixel to over two, level, tilted a little or a lot and mirrored, over sources
// from the width a run reads up, alone and part of a wider image, with rows
// that end on the last row and column where reads of whole rows stop.
TEST(BilinearRowResampler, SmoothRowsAsOpenCv)
{
    cv::RNG rng(17);
    const cv::Size sizes[] = {{16, 3}, {17, 2}, {20, 5}, {64, 9}, {211, 40}};
    const double steps[] = {0.2, 0.9, 1.0, 1.3, 2.0, 2.2, -1.0};
    const double slopes[] = {0.0, 0.01, 0.07, 0.5};
    for (const cv::Size& size : sizes) {
        cv::Mat wide(size.height + 3, size.width + 21, CV_8UC1);
        rng.fill(wide, cv::RNG::UNIFORM, 0, 256);
        const cv::Mat part = wide(cv::Rect(1, 1, size.width, size.height));
        const cv::Mat alone = part.clone();
        for (const cv::Mat* src : {&part, &alone})
            for (double step : steps)
                for (double slope : slopes)
                    for (int row = 0; row < size.height; ++row) {
                        const int n = rng.uniform(16, 80);
                        // Start so the row's far end lands on the last column when it can.
                        const double x0 = step > 0 ? std::max(0.0, size.width - 1.001 - step * (n - 1))
                                                   : size.width - 1.001;
                        cv::Mat xy(1, n, CV_16SC2);
                        cv::Mat fractions(1, n, CV_16UC1);
                        for (int i = 0; i < n; ++i) {
                            const double x = x0 + step * i;
                            const double y = std::min(row + slope * i, size.height - 1.001);
                            const int fx = cvFloor(x * 32), fy = cvFloor(y * 32);
                            xy.at<cv::Vec2s>(0, i) =
                                cv::Vec2s(static_cast<short>(fx >> 5), static_cast<short>(fy >> 5));
                            fractions.at<unsigned short>(0, i) =
                                static_cast<unsigned short>((fy & 31) * 32 + (fx & 31));
                        }
                        SCOPED_TRACE("step " + std::to_string(step) + " slope " + std::to_string(slope) + " row " +
                                     std::to_string(row));
                        ExpectRemapOf(*src, xy, fractions, rng.uniform(0, 256));
                    }
    }
}
