// Speed of the mode-driven binarisation steps on a 2-megapixel page of
// thick bars, and of the stripe test on a striped binary image.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BinBlockFillSpaceController.h"
#include "falvex/VT_ImageProcess.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;

namespace {

const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        cv::Mat m(1200, 1600, CV_8UC1, cv::Scalar(210));
        for (int x = 40; x + 60 < m.cols; x += 110)
            m(cv::Rect(x, 60, 60, m.rows - 120)).setTo(35);
        cv::Mat noise(m.size(), CV_8UC1);
        cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 6);
        m += noise;
        return m;
    }();
    return page;
}

// A 2-megapixel sheet of small hollow squares: many components, each inside one band.
const cv::Mat& Sheet()
{
    static const cv::Mat sheet = [] {
        cv::Mat m(1200, 1600, CV_8UC1, cv::Scalar(210));
        for (int y = 20; y + 40 < m.rows; y += 56)
            for (int x = 20; x + 40 < m.cols; x += 56) {
                m(cv::Rect(x, y, 40, 40)).setTo(35);
                m(cv::Rect(x + 12, y + 12, 16, 16)).setTo(120);
            }
        cv::Mat noise(m.size(), CV_8UC1);
        cv::RNG(12).fill(noise, cv::RNG::NORMAL, 0, 6);
        m += noise;
        return m;
    }();
    return sheet;
}

void BM_BinImgWithFillInnerSpace(benchmark::State& state)
{
    VTMatrix gray(Page());
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VTMatrix binary;
        benchmark::DoNotOptimize(
            VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &binary, 0, 0, 10, threads, true, 0, -1, -1));
    }
}
BENCHMARK(BM_BinImgWithFillInnerSpace)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Four bands against one; ratio below 1 is the gain. Page 0 has bars as tall
// as the page, which only the lowest band can decide; page 1 small squares.
void BM_FillInnerSpaceFourThreadsVsOne(benchmark::State& state)
{
    VTMatrix gray(state.range(0) == 0 ? Page() : Sheet());
    auto run = [&](int threads) {
        VTMatrix binary;
        benchmark::DoNotOptimize(
            VT_ImageProcess::BinImgWithFillInnerSpace(&gray, &binary, 0, 0, 10, threads, true, 0, -1, -1));
    };
    testsupport::ReportRatio(state, [&] { run(4); }, [&] { run(1); });
}
BENCHMARK(BM_FillInnerSpaceFourThreadsVsOne)->Arg(0)->Arg(1)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_BinImgWithFillInnerSpace2(benchmark::State& state)
{
    VTMatrix gray(Page());
    for (auto _ : state) {
        VTMatrix binary;
        benchmark::DoNotOptimize(BinImgWithFillInnerSpace2(&gray, &binary, 0, 0, 10, 1, true, 0));
    }
}
BENCHMARK(BM_BinImgWithFillInnerSpace2)->Unit(benchmark::kMillisecond);

void BM_isStripePhoto(benchmark::State& state)
{
    cv::Mat m(1000, 1000, CV_8UC1);
    for (int x = 0; x < m.cols; ++x)
        m.col(x).setTo(x % 6 < 3 ? 0 : 255);
    VTMatrix binary(m);
    for (auto _ : state) {
        int width = 0;
        benchmark::DoNotOptimize(VT_ImageProcess::isStripePhoto(&binary, width, 5));
    }
}
BENCHMARK(BM_isStripePhoto)->Unit(benchmark::kMicrosecond);

// Column means of a linear code's upright crop, as the deblurring profiles
// take them: a range of heights, all rows and the middle four fifths.
void BM_GetImgGrayProjection(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const bool trimmed = state.range(1) != 0;
    cv::Mat m(rows, 640, CV_8UC1);
    for (int x = 0; x < m.cols; ++x)
        m.col(x).setTo((x / 3) % 3 == 0 ? 40 : 215);
    cv::Mat noise(m.size(), CV_8UC1);
    cv::RNG(13).fill(noise, cv::RNG::NORMAL, 0, 8);
    m += noise;
    VTMatrix crop(m);
    for (auto _ : state)
        benchmark::DoNotOptimize(VT_ImageProcess::GetImgGrayProjection(&crop, 0, m.cols - 1, 0, rows - 1, trimmed));
}
BENCHMARK(BM_GetImgGrayProjection)->ArgsProduct({{24, 96, 400}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
