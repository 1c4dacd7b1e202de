#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "text/ContourTracer.h"
#include "text/tests/ContoursAsOpenCv.h"

using namespace veltrosan;

namespace {

// The tracer's contours beside cv::findContours' on the same image, and the
// image left as it was.
void ExpectTracedAsOpenCv(ContourTracer& tracer, const cv::Mat& image, const std::string& name)
{
    const cv::Mat before = image.clone();
    ContourTracer::Contours contours{{VTPoint_<int>(7, 7)}, {}};
    std::vector<cv::Vec4i> hierarchy{cv::Vec4i(9, 9, 9, 9)};
    tracer.Trace(image, contours, hierarchy);
    ExpectContoursAsOpenCv(image, contours, hierarchy, name);
    EXPECT_EQ(cv::norm(before, image, cv::NORM_INF), 0.0) << name;
}

}  // namespace

TEST(ContourTracer, TracesNoiseAsOpenCvDoes)
{
    // Past 125 borders the marks come round again: a pixel's mark then names
    // several borders, and one may pass the pixel without marking it.
    cv::RNG rng(37);
    const struct {
        int rows;
        int cols;
        int percent;
    } noise[] = {{1, 1, 100}, {1, 1, 0},     {1, 70, 50},    {70, 1, 50},    {2, 2, 75},    {3, 3, 100},
                 {17, 33, 10}, {80, 30, 49}, {98, 93, 37},   {64, 64, 30},   {100, 37, 50}, {120, 200, 60},
                 {300, 310, 45}, {257, 129, 80}, {400, 17, 20}, {31, 500, 65}, {200, 200, 95}};
    ContourTracer tracer;  // one tracer for all: nothing of an image stays for the next
    for (const auto& n : noise)
        ExpectTracedAsOpenCv(tracer, ContourNoise(rng, n.rows, n.cols, n.percent),
                             "noise " + std::to_string(n.rows) + "x" + std::to_string(n.cols) + " at " +
                                 std::to_string(n.percent) + "%");
    // Here a border passes a pixel of its mark that a border before it marked
    // and the scan meets there: the one that marked it is the one met.
    cv::RNG marked(50);
    ExpectTracedAsOpenCv(tracer, ContourNoise(marked, 60, 60, 45), "a mark passed by a later border");
    // Blobs of noise, holes within holes among them.
    for (int kernel = 2; kernel <= 3; ++kernel) {
        cv::Mat blobs = ContourNoise(rng, 240, 260, 50);
        cv::morphologyEx(blobs, blobs, cv::MORPH_OPEN, cv::Mat::ones(kernel, kernel, CV_8UC1));
        ExpectTracedAsOpenCv(tracer, blobs, "opened noise " + std::to_string(kernel));
        cv::morphologyEx(blobs, blobs, cv::MORPH_CLOSE, cv::Mat::ones(kernel + 1, kernel + 1, CV_8UC1));
        ExpectTracedAsOpenCv(tracer, blobs, "closed noise " + std::to_string(kernel));
    }
}

TEST(ContourTracer, TracesShapesAsOpenCvDoes)
{
    ContourTracer tracer;
    cv::Mat rings(181, 203, CV_8UC1, cv::Scalar(0));
    for (int r = 0; r < 45; ++r)  // squares within squares, up to the image's edge
        cv::rectangle(rings, cv::Rect(2 * r, 2 * r, 203 - 4 * r, 181 - 4 * r), cv::Scalar(r % 2 ? 0 : 200 - r),
                      cv::FILLED);
    ExpectTracedAsOpenCv(tracer, rings, "nested squares");
    cv::Mat circles(300, 300, CV_8UC1, cv::Scalar(0));
    for (int r = 140; r > 0; r -= 7)
        cv::circle(circles, cv::Point(150, 150), r, cv::Scalar(r / 7 % 2 ? 255 : 0), cv::FILLED);
    ExpectTracedAsOpenCv(tracer, circles, "nested rings");

    cv::Mat diagonals(64, 96, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < diagonals.rows; ++y)
        for (int x = 0; x < diagonals.cols; ++x)
            if ((x + y) % 2 == 0 && (x < 48 || (x - y) % 5 == 0 || (x + y) % 7 == 0))
                diagonals.at<uint8_t>(y, x) = static_cast<uint8_t>(1 + (x * y) % 255);
    ExpectTracedAsOpenCv(tracer, diagonals, "pixels touching at corners");
    cv::Mat lines(50, 50, CV_8UC1, cv::Scalar(0));
    cv::line(lines, cv::Point(0, 0), cv::Point(49, 49), cv::Scalar(1));
    cv::line(lines, cv::Point(49, 0), cv::Point(0, 49), cv::Scalar(254));
    cv::line(lines, cv::Point(10, 0), cv::Point(10, 49), cv::Scalar(9));
    ExpectTracedAsOpenCv(tracer, lines, "crossing lines");

    ExpectTracedAsOpenCv(tracer, cv::Mat(50, 60, CV_8UC1, cv::Scalar(255)), "full");
    ExpectTracedAsOpenCv(tracer, cv::Mat(1, 60, CV_8UC1, cv::Scalar(3)), "full row");
    ExpectTracedAsOpenCv(tracer, cv::Mat(60, 1, CV_8UC1, cv::Scalar(128)), "full column");
    ExpectTracedAsOpenCv(tracer, cv::Mat(50, 60, CV_8UC1, cv::Scalar(0)), "empty");
    cv::Mat framed(40, 40, CV_8UC1, cv::Scalar(77));
    framed(cv::Rect(1, 1, 38, 38)) = cv::Scalar(0);
    framed(cv::Rect(5, 5, 30, 30)) = cv::Scalar(1);
    ExpectTracedAsOpenCv(tracer, framed, "frame around a square");
    // A view into a larger image: rows with a step of their own.
    cv::RNG rng(3);
    const cv::Mat wide = ContourNoise(rng, 90, 150, 40);
    ExpectTracedAsOpenCv(tracer, wide(cv::Rect(13, 7, 101, 70)), "a view");
}

// An image past what a thread keeps gives its lists back: the next image
// is traced on fresh ones.
TEST(ContourTracer, TracesAfterAnImageTooLargeToKeep)
{
    ContourTracer tracer;
    cv::RNG rng(11);
    ExpectTracedAsOpenCv(tracer, ContourNoise(rng, 64, 80, 40), "small, before");
    ExpectTracedAsOpenCv(tracer, ContourNoise(rng, 2100, 2050, 3), "larger than kept");
    ExpectTracedAsOpenCv(tracer, ContourNoise(rng, 90, 70, 40), "small, after");
}

// The photos the capture bench reads (KIT_BENCH_IMAGES), binarised.
TEST(ContourTracer, TracesBinarisedPhotosAsOpenCvDoes)
{
    const char* root = std::getenv("KIT_BENCH_IMAGES");
    if (!root || !*root)
        GTEST_SKIP() << "set KIT_BENCH_IMAGES to a folder of images";
    ContourTracer tracer;
    int traced = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const cv::Mat photo = cv::imread(it->path().string(), cv::IMREAD_GRAYSCALE);
        if (photo.empty())
            continue;
        cv::Mat binary;
        cv::adaptiveThreshold(photo, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 12);
        ExpectTracedAsOpenCv(tracer, binary, it->path().string());
        ++traced;
    }
    if (traced == 0)
        GTEST_SKIP() << "no images under " << root;
}
