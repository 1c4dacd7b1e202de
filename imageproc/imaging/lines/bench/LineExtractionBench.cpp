// Contour tracing plus line extraction and merging on a full-HD binary frame
// of bars, boxes and tilted rectangles, the load the locators put on it, the
// extraction on a noise maze, and the runs of probe lines across the bars.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTLineImgRegion.h"
#include "falvex/VT_BinaryImageProbeLine.h"

using namespace veltrosan;

namespace {

const cv::Mat& Frame()
{
    static const cv::Mat frame = [] {
        cv::Mat m(1080, 1920, CV_8UC1, cv::Scalar(0));
        cv::RNG rng(11);
        for (int x = 100; x < 700; x += 9)  // a bar code of random widths
            cv::rectangle(m, cv::Rect(x, 100, rng.uniform(2, 7), 300), cv::Scalar(255), cv::FILLED);
        for (int i = 0; i < 400; ++i) {
            const cv::Point2f c(rng.uniform(800.f, 1900.f), rng.uniform(20.f, 1060.f));
            cv::Point2f corners[4];
            cv::RotatedRect(c, cv::Size2f(rng.uniform(8.f, 60.f), rng.uniform(8.f, 60.f)), rng.uniform(0.f, 90.f))
                .points(corners);
            std::vector<cv::Point> poly;
            for (const auto& p : corners)
                poly.emplace_back(cvRound(p.x), cvRound(p.y));
            cv::fillConvexPoly(m, poly, cv::Scalar(255));
        }
        cv::rectangle(m, cv::Rect(60, 500, 600, 500), cv::Scalar(255), 4);  // a document border
        return m;
    }();
    return frame;
}

// Blurred noise cut at its middle grey: a maze whose few contours wind over
// the whole frame, each with thousands of lines.
const cv::Mat& Maze()
{
    static const cv::Mat maze = [] {
        cv::Mat m(1080, 1920, CV_8UC1);
        cv::RNG rng(5);
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(0, 0), 1.0);
        cv::threshold(m, m, 127, 255, cv::THRESH_BINARY);
        return m;
    }();
    return maze;
}

void TraceAndExtract(benchmark::State& state, const cv::Mat& frame)
{
    const bool merge = state.range(0) != 0;
    size_t lines = 0;
    for (auto _ : state) {
        VTRef<VTMatrix> image(new VTMatrix(frame));
        VTRef<ContourptsAndHierarchySet> contours(new ContourptsAndHierarchySet(image.get()));
        VTRef<VTImgLineSet> set(new VTImgLineSet(contours));
        VTLineImgRegion region(contours, set, 1, 0);
        region.FindAllContourLines(false);
        if (merge)
            region.MergeLines(-1);
        lines = region.GetLineSet().size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_TraceAndExtractLines(benchmark::State& state)
{
    TraceAndExtract(state, Frame());
}
BENCHMARK(BM_TraceAndExtractLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TraceAndExtractLinesOnNoise(benchmark::State& state)
{
    TraceAndExtract(state, Maze());
}
BENCHMARK(BM_TraceAndExtractLinesOnNoise)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TraceContoursOnly(benchmark::State& state)
{
    for (auto _ : state) {
        VTRef<VTMatrix> image(new VTMatrix(Frame()));
        VTRef<ContourptsAndHierarchySet> contours(new ContourptsAndHierarchySet(image.get()));
        benchmark::DoNotOptimize(contours->GetContourSet(true).size());
    }
}
BENCHMARK(BM_TraceContoursOnly)->Unit(benchmark::kMillisecond);

// Every row of the frame's bar code probed into runs, left to right (arg 0)
// or right to left (arg 1), the one line relaid as the row decoders do.
void BM_ProbeBarRows(benchmark::State& state)
{
    const VTMatrix image(Frame());
    const bool backwards = state.range(0) != 0;
    auto row = [&](int y) {
        const VTPoint_<int> left(90, y), right(710, y);
        return VT_BinaryImageProbeLine::ParameterObject(&image, backwards ? right : left, backwards ? left : right);
    };
    VT_BinaryImageProbeLine line(row(100), 0);
    size_t runs = 0;
    for (auto _ : state) {
        runs = 0;
        for (int y = 100; y < 400; ++y) {
            line.Relay(row(y));
            runs += line.GetSegmentInfoVector().size();
        }
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_ProbeBarRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Slanted lines across the bars, each a line of its own looking at its
// neighbours (mode 1, as the classifiers scan), with its runs sorted by
// length.
void BM_ProbeFreshSlantedRowsSorted(benchmark::State& state)
{
    const VTMatrix image(Frame());
    size_t runs = 0;
    for (auto _ : state) {
        runs = 0;
        for (int y = 110; y < 390; y += 2) {
            VT_BinaryImageProbeLine::ParameterObject params(&image, VTPoint_<int>(90, y), VTPoint_<int>(710, y + 9));
            params.probeMode = 1;
            const VT_BinaryImageProbeLine line(params, 0);
            runs += line.GetSortedSegmentInfoVector().size();
        }
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_ProbeFreshSlantedRowsSorted)->Unit(benchmark::kMicrosecond);

// Rows across the bars, each a line of its own (mode 0, as the scans of the
// classifiers and the border extension lay them): the laying of a new row
// weighs as much as its runs.
void BM_ProbeFreshRows(benchmark::State& state)
{
    const VTMatrix image(Frame());
    size_t runs = 0;
    for (auto _ : state) {
        runs = 0;
        for (int y = 110; y < 390; y += 2) {
            const VT_BinaryImageProbeLine line(
                VT_BinaryImageProbeLine::ParameterObject(&image, VTPoint_<int>(90, y), VTPoint_<int>(710, y)), 0);
            runs += line.GetSegmentInfoVector().size();
        }
        benchmark::DoNotOptimize(runs);
    }
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_ProbeFreshRows)->Unit(benchmark::kMicrosecond);

}  // namespace
