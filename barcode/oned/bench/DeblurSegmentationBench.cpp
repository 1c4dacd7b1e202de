// Cutting a blurred 1000 x 60 Code 128 band into bar and space segments,
// against OpenCV's column mean (cv::reduce) and Sobel gradient of the same
// band. Its modules are under four pixels, so the band is enlarged and cut
// twice, as such rows are. Goal: the segmentation costs at most five times
// the peer.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "oned/OneD_Debluring.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const onedbench::Zone& BlurredBand()
{
    static const onedbench::Zone zone = onedbench::MakeZintZone(
        "-b 20 --notext --scale=2 -d DEBLUR-BENCH-2024",
        "-colorspace Gray -bordercolor white -border 40x0 -filter Box -resize 1000x60! -blur 0x3");
    return zone;
}

void BM_SplitBarSegments(benchmark::State& state)
{
    const onedbench::Zone& zone = BlurredBand();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    auto band = MakeRef<VTMatrix>(zone.grey);
    for (auto _ : state) {
        OneD_Debluring deblur(band);
        deblur.SplitBarSegments(false);
        benchmark::DoNotOptimize(deblur.segments.data());
    }
}
BENCHMARK(BM_SplitBarSegments)->Unit(benchmark::kMicrosecond);

void BM_OpenCvColumnMeanAndSobel(benchmark::State& state)
{
    const onedbench::Zone& zone = BlurredBand();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    cv::Mat profile;
    cv::Mat gradient;
    for (auto _ : state) {
        cv::reduce(zone.grey, profile, 0, cv::REDUCE_AVG, CV_64F);
        cv::Sobel(zone.grey, gradient, CV_16S, 1, 0);
        benchmark::DoNotOptimize(profile.data);
        benchmark::DoNotOptimize(gradient.data);
    }
}
BENCHMARK(BM_OpenCvColumnMeanAndSobel)->Unit(benchmark::kMicrosecond);

}  // namespace
