/*
 * Times KJQ_PredetectRegionsOfInterest on a synthetic 1920x1080 scene in gray, colour, HSV and
 * binary form. Each benchmark passes Run a mode and two flags; Run prepares the image, matrix and
 * mode before the timing loop, so the loop measures the search plus the creation and release of
 * its result groups.
 */
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/KJQ_PredetectRegionsOfInterest.h"
#include "falvex/VTLX_RegionPredetectionModeStruct.h"

namespace {

using namespace veltrosan;

// A 1920x1080 photo-like scene: smooth gradients, noise, a few dark labels
// with bar patterns and some coloured shapes.
cv::Mat PhotoLikeImage()
{
    cv::Mat img(1080, 1920, CV_8UC3);
    // Even the largest sums fit a byte, so the gradients do not wrap: 90 + 1919 / 24 is 169, 120 +
    // 1079 / 12 is 209 and 150 + 2998 / 40 is 224.
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(90 + x / 24), static_cast<uchar>(120 + y / 12),
                                                static_cast<uchar>(150 + (x + y) / 40));
    cv::Mat noise(img.size(), img.type());
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(8));
    img += noise;
    cv::RNG rng(5);
    for (int i = 0; i < 6; ++i) {
        // The origin limits keep the label inside the image, which img(label) requires: at most
        // 1599 + 260 = 1859 across and 899 + 140 = 1039 down.
        const cv::Rect label(rng.uniform(0, 1600), rng.uniform(0, 900), 260, 140);
        img(label).setTo(cv::Scalar(235, 235, 235));
        for (int x = label.x + 10; x < label.x + label.width - 10; x += rng.uniform(3, 9))
            cv::line(img, cv::Point(x, label.y + 15), cv::Point(x, label.y + label.height - 15),
                     cv::Scalar(20, 20, 20), rng.uniform(1, 4));
    }
    for (int i = 0; i < 10; ++i)
        cv::circle(img, cv::Point(rng.uniform(0, 1920), rng.uniform(0, 1080)), rng.uniform(30, 120),
                   cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), -1);
    return img;
}

void Run(benchmark::State& state, RegionPredetectionMode m, bool toGray, bool binary)
{
    cv::Mat img = PhotoLikeImage();
    // adaptiveThreshold accepts only 8-bit single-channel input, so the binary variant goes
    // through gray as well.
    if (toGray || binary)
        cv::cvtColor(img, img, cv::COLOR_BGR2GRAY);
    if (binary)
        cv::adaptiveThreshold(img, img, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 10);
    VTMatrix matrix(img);
    matrix.SetBinaryImage(binary);
    VTLX_RegionPredetectionModeStruct mode;
    mode.mode = m;
    if (m == RPM_GENERAL_HSV_CONTRAST)
        mode.foreAndBackgroundColours = {{0, -1, 20}, {120, -1, 20}, {240, -1, 20}};
    RegionOutParameterStruct param{1, 0};
    for (auto _ : state) {
        // Starts each iteration from an empty list, so no pass sees the previous pass's regions.
        RegionOfInterestGroups out;
        benchmark::DoNotOptimize(KJQ_PredetectRegionsOfInterest(&matrix, out, param, mode));
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_PredetectGray(benchmark::State& s) { Run(s, RPM_GENERAL_GRAY_CONTRAST, true, false); }
void BM_PredetectColour(benchmark::State& s) { Run(s, RPM_GENERAL_RGB_CONTRAST, false, false); }
void BM_PredetectHsv(benchmark::State& s) { Run(s, RPM_GENERAL_HSV_CONTRAST, false, false); }
void BM_PredetectBinary(benchmark::State& s) { Run(s, RPM_AUTO, false, true); }

BENCHMARK(BM_PredetectGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredetectColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredetectHsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredetectBinary)->Unit(benchmark::kMillisecond);

}  // namespace
