// Speed of the adaptive threshold, the rotations, the perspective warps and
// the column closing on a full-HD frame, beside the OpenCV calls they stand
// in for.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/VTBlur.h"
#include "falvex/VTThreshold.h"
#include "falvex/VTTransform.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using testsupport::ReportRatio;

namespace {

// Built once, on first use, from a fixed seed, so the benchmarks here work on the same pixels. The
// blur makes neighbouring pixels resemble each other, which plain noise would not.
const cv::Mat& Frame()
{
    static const cv::Mat frame = [] {
        cv::Mat m(1080, 1920, CV_8UC1);
        cv::RNG(7).fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(9, 9), 3);
        return m;
    }();
    return frame;
}

// Throughput is counted in pixels: one pass adds 1920 * 1080 = 2,073,600 items. The argument is
// the side of the square block.
void BM_AdaptiveThreshold(benchmark::State& state)
{
    VTMatrix src(Frame());
    VTMatrix dst;
    const int block = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VTThreshold::AdaptiveThshold(&src, &dst, 255, 0, 1, block, block, 10, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * Frame().total());
}
BENCHMARK(BM_AdaptiveThreshold)->Arg(15)->Arg(51)->Unit(benchmark::kMillisecond);

void BM_OpenCvAdaptiveThreshold(benchmark::State& state)
{
    // Declared outside the loop, so after the first pass OpenCV finds a matrix of the right size
    // and type and reuses its memory.
    cv::Mat dst;
    const int block = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Inverted output with a constant of 10: a pixel becomes 255 when it is at most its block
        // mean minus 10, and 0 otherwise. With a mean of 100, 90 gives 255 and 91 gives 0.
        cv::adaptiveThreshold(Frame(), dst, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, 10);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations() * Frame().total());
}
BENCHMARK(BM_OpenCvAdaptiveThreshold)->Arg(15)->Arg(51)->Unit(benchmark::kMillisecond);

// Target: ratio <= 1.0.
void BM_AdaptiveThresholdVsOpenCv(benchmark::State& state)
{
    VTMatrix src(Frame());
    VTMatrix dst;
    cv::Mat peer;
    const int block = static_cast<int>(state.range(0));
    // Both sides run in one benchmark on the same frame and block size, each writing to its own
    // destination. The arguments must stay equal to those of the two separate benchmarks above for
    // the figures to be comparable.
    ReportRatio(
        state,
        [&] {
            VTThreshold::AdaptiveThshold(&src, &dst, 255, 0, 1, block, block, 10, 0, nullptr, nullptr);
            benchmark::DoNotOptimize(dst.data());
        },
        [&] {
            cv::adaptiveThreshold(Frame(), peer, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, 10);
            benchmark::DoNotOptimize(peer.data);
        });
}
// The iteration count is fixed at 200 rather than chosen by the library from the running time.
BENCHMARK(BM_AdaptiveThresholdVsOpenCv)->Arg(15)->Arg(51)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_RotateFast(benchmark::State& state)
{
    VTMatrix src(Frame());
    VTMatrix dst;
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VTTransform::RotateFast(&src, &dst, kind, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_RotateFast)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_OpenCvRotate(benchmark::State& state)
{
    // Indexed by the same kind that RotateFast receives: 1 is a quarter turn counterclockwise, 2 a
    // half turn, 3 a quarter turn clockwise. Entry 0 only fills the slot, as the registered
    // arguments start at 1.
    const int codes[4] = {0, cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    cv::Mat dst;
    for (auto _ : state) {
        cv::rotate(Frame(), dst, codes[state.range(0)]);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_OpenCvRotate)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Target: ratio <= 1.2 for the quarter turns.
void BM_RotateFastVsOpenCv(benchmark::State& state)
{
    // Must match the table in BM_OpenCvRotate, or the two sides would be timed on different turns.
    const int codes[4] = {0, cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    const int kind = static_cast<int>(state.range(0));
    VTMatrix src(Frame());
    VTMatrix dst;
    cv::Mat peer;
    ReportRatio(
        state,
        [&] {
            VTTransform::RotateFast(&src, &dst, kind, nullptr);
            benchmark::DoNotOptimize(dst.data());
        },
        [&] {
            cv::rotate(Frame(), peer, codes[kind]);
            benchmark::DoNotOptimize(peer.data);
        });
}
BENCHMARK(BM_RotateFastVsOpenCv)->Arg(1)->Arg(2)->Arg(3)->Iterations(200)->Unit(benchmark::kMillisecond);

// Times the whole Rotate call for 30 degrees. The OpenCV counterpart below builds its transform
// before the loop and times the warp alone.
void BM_RotateAnyAngle(benchmark::State& state)
{
    VTMatrix src(Frame());
    VTMatrix dst;
    for (auto _ : state) {
        VTTransform::Rotate(&src, &dst, 30.0, cv::INTER_LINEAR, nullptr, cv::BORDER_CONSTANT, 0, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_RotateAnyAngle)->Unit(benchmark::kMillisecond);

void BM_OpenCvWarpAffine(benchmark::State& state)
{
    int w = 0;
    int h = 0;
    // Supplies the output size through w and h along with the matrix, so both must come from this
    // call before warpAffine can use them.
    VTRef<VTMatrix> t = VTTransform::CalRotateTransformMat(Frame().cols, Frame().rows, 30.0, &w, &h);
    cv::Mat dst;
    for (auto _ : state) {
        cv::warpAffine(Frame(), dst, t->GetMat(), cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_OpenCvWarpAffine)->Unit(benchmark::kMillisecond);

// A zone's upright cut of the frame, bilinear (0) or nearest (1), beside
// OpenCV's warp.
cv::Mat CutTransform()
{
    // The corners of both quadrilaterals are listed in the same order, since
    // getPerspectiveTransform pairs them by index. The upright ones end at 1099 and 519, the last
    // pixel of a 1100 x 520 cut, so the output size used by the warps has to change along with
    // them.
    const cv::Point2f zone[4] = {{400.0f, 300.0f}, {1500.0f, 380.0f}, {1460.0f, 900.0f}, {380.0f, 820.0f}};
    const cv::Point2f upright[4] = {{0.0f, 0.0f}, {1099.0f, 0.0f}, {1099.0f, 519.0f}, {0.0f, 519.0f}};
    return cv::getPerspectiveTransform(zone, upright);
}

// Shared by both perspective benchmarks, so that an argument selects the same interpolation in
// each.
int Resampling(const benchmark::State& state)
{
    return state.range(0) == 0 ? cv::INTER_LINEAR : cv::INTER_NEAREST;
}

void BM_WarpPerspective(benchmark::State& state)
{
    VTMatrix src(Frame());
    const VTMatrix m(CutTransform());
    VTMatrix dst;
    for (auto _ : state) {
        VTTransform::VTWarpPerspective(&src, &dst, &m, 1100, 520, Resampling(state), 0);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_WarpPerspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenCvWarpPerspective(benchmark::State& state)
{
    // The matrix maps frame to cut. warpPerspective inverts it itself, as WARP_INVERSE_MAP is not
    // passed.
    const cv::Mat m = CutTransform();
    cv::Mat dst;
    for (auto _ : state) {
        cv::warpPerspective(Frame(), dst, m, cv::Size(1100, 520), Resampling(state), cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_OpenCvWarpPerspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Closing a binary frame by a one-column rectangle, as the linear decoders
// close bands of bars.
void BM_ColumnClose(benchmark::State& state)
{
    cv::Mat binary;
    // Pixels above 127 become 255 and the rest 0. This happens before the loop, so the timing
    // covers the closing alone.
    cv::threshold(Frame(), binary, 127, 255, cv::THRESH_BINARY);
    const VTMatrix src(binary);
    // Height of the rectangle; its width stays 1, so the closing works along columns only.
    const int k = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(VTBlur::Morphology(&src, VT_MORPH_CLOSE, VT_MORPH_RECT, 1, k));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Frame().total()));
}
BENCHMARK(BM_ColumnClose)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
