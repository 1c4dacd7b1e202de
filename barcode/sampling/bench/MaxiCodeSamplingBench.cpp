#include <benchmark/benchmark.h>

#include <string>

#include <opencv2/imgproc.hpp>
#include <ZXing/ReadBarcode.h>

#include "BenchImages.h"
#include "sampling/MXSampler.h"

// Goal: location, correction, segmentation and module decisions of a
// MaxiCode at 8 pixels a module cost at most one zxing-cpp ReadBarcode of
// the same pure image.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Maxi {
    samplingbench::BenchImage image;
    KJQ_CodeArea area{0, 0};
    bool ok = false;
};

// A sampler over the symbol's grey and binary images.
VTRef<MXSampler> MakeSampler(const Maxi& s)
{
    return MakeRef<MXSampler>(s.image.greyImage, s.image.binary, s.image.binary, s.image.greyImage, nullptr, nullptr);
}

const Maxi& Symbol()
{
    static const Maxi symbol = [] {
        Maxi s;
        s.image = samplingbench::RenderMaxiCode("--mode=4", "MAXICODE SAMPLING BENCHMARK", 8);
        if (s.image.empty())
            return s;
        // The bull's eye's outer ring is the widest dark component that is
        // as high as it is wide.
        cv::Mat labels, stats, centroids;
        cv::connectedComponentsWithStats(s.image.binary->GetMat(), labels, stats, centroids, 8);
        int ring = -1;
        for (int i = 1; i < stats.rows; ++i) {
            const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
            const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
            if (std::abs(w - h) <= 2 && (ring < 0 || w > stats.at<int>(ring, cv::CC_STAT_WIDTH)))
                ring = i;
        }
        if (ring < 0)
            return s;
        const cv::Mat& binary = s.image.binary->GetMat();
        s.area = KJQ_CodeArea(binary.cols, binary.rows);
        MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
        const int w = stats.at<int>(ring, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(ring, cv::CC_STAT_HEIGHT);
        maxi.point1 = VTPoint_<int>(stats.at<int>(ring, cv::CC_STAT_LEFT) + w / 2,
                                    stats.at<int>(ring, cv::CC_STAT_TOP) + h / 2);
        maxi.value1 = h;
        maxi.value2 = w;
        maxi.size = (w + h) / 4.0f;
        auto sampler = MakeSampler(s);
        VTRef<KJQSamplerResult> result;
        VTRef<VTMatrix> grid;
        // The whole path: a segmented grid, not a fallback.
        s.ok = sampler->BarcodeModuleSampling(result, grid, &s.area, nullptr, false, true) == 1 && result;
        return s;
    }();
    return symbol;
}

const Maxi* Ready(benchmark::State& state)
{
    const Maxi& s = Symbol();
    if (!s.ok) {
        state.SkipWithError("no segmented MaxiCode");
        return nullptr;
    }
    return &s;
}

void BM_MaxiCodeSampling(benchmark::State& state)
{
    const Maxi* ready = Ready(state);
    if (!ready)
        return;
    const Maxi& s = *ready;
    for (auto _ : state) {
        auto sampler = MakeSampler(s);
        VTRef<KJQSamplerResult> result;
        VTRef<VTMatrix> grid;
        benchmark::DoNotOptimize(sampler->BarcodeModuleSampling(result, grid, &s.area, nullptr, false, true));
    }
}
BENCHMARK(BM_MaxiCodeSampling);

// The orientation cluster search alone, about a quarter of the sampling.
void BM_MaxiCodeLocation(benchmark::State& state)
{
    const Maxi* ready = Ready(state);
    if (!ready)
        return;
    const Maxi& s = *ready;
    const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    auto sampler = MakeSampler(s);
    for (auto _ : state) {
        VTPoint_<int> points[6];
        int order[6];
        benchmark::DoNotOptimize(sampler->checkLocations(maxi.point1, maxi.value2, maxi.value1, points, order));
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_MaxiCodeLocation);

// The border tilt search alone, about half of the sampling: the symbol
// is upright, so the search runs on the whole image around the located
// bull's eye.
void BM_MaxiCodeTiltSearch(benchmark::State& state)
{
    const Maxi* ready = Ready(state);
    if (!ready)
        return;
    const Maxi& s = *ready;
    const MaxiCodeInfo& maxi = s.area.maxiCodeInfo;
    auto sampler = MakeSampler(s);
    VTPoint_<int> points[6];
    int order[6];
    if (sampler->checkLocations(maxi.point1, maxi.value2, maxi.value1, points, order) != 0) {
        state.SkipWithError("the symbol is not upright");
        return;
    }
    float colPitch = 0.0f;
    float rowPitch = 0.0f;
    sampler->calModuleSize(points, order, colPitch, rowPitch);
    for (auto _ : state) {
        int tilts[4] = {0, 0, 0, 0};
        sampler->checkAngle(*s.image.greyImage, maxi.point1, colPitch, rowPitch, tilts[0], tilts[1], tilts[2],
                            tilts[3], 5);
        benchmark::DoNotOptimize(tilts);
    }
}
BENCHMARK(BM_MaxiCodeTiltSearch);

void BM_ZXingReadBarcodeMaxiCode(benchmark::State& state)
{
    const Maxi* ready = Ready(state);
    if (!ready)
        return;
    const cv::Mat& grey = ready->image.grey;
    const ZXing::ImageView view(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum, static_cast<int>(grey.step));
    const ZXing::DecodeHints hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::MaxiCode).setIsPure(true);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result.isValid());
    }
}
BENCHMARK(BM_ZXingReadBarcodeMaxiCode);

}  // namespace
