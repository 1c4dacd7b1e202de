#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <ZXing/ReadBarcode.h>

#include "BenchImages.h"
#include "sampling/DMSampler.h"

// Goal: corners, size and sampling of a 64 x 64 DataMatrix at 4 pixels a
// module at most one zxing-cpp ReadBarcode of the same image.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Square64 {
    cv::Mat grey;
    VTRef<VTMatrix> binary;
    VTRef<VTMatrix> greyImage;
    KJQ_CodeArea area{0, 0};
    bool ok = false;
};

const Square64& Symbol()
{
    static const Square64 symbol = [] {
        Square64 s;
        // zint draws no quiet zone; a white margin of four modules gives
        // the corner search the light border it looks for.
        const samplingbench::BenchImage image = samplingbench::RenderSymbol(
            "zint -b 71 --vers=16 --scale=2 --whitesp=4 --vwhitesp=4", "-d 'DATAMATRIX SAMPLING BENCHMARK 0123456789'");
        if (image.empty())
            return s;
        s.grey = image.grey;
        s.binary = image.binary;
        s.greyImage = image.greyImage;
        const cv::Rect box = cv::boundingRect(s.binary->GetMat());
        s.area = KJQ_CodeArea(s.grey.cols, s.grey.rows);
        s.area.moduleSize = 4.0f;
        VTPoint_<int> v[4] = {{box.x, box.y},
                              {box.x + box.width - 1, box.y},
                              {box.x + box.width - 1, box.y + box.height - 1},
                              {box.x, box.y + box.height - 1}};
        s.area.SetVertices(v);
        DMSampler sampler(s.binary, s.greyImage, nullptr, nullptr, false);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&s.area, nullptr, nullptr, 0, 0);
        VTRef<VTMatrix> modules;
        const ZXing::ImageView view(s.grey.data, s.grey.cols, s.grey.rows, ZXing::ImageFormat::Lum,
                                    static_cast<int>(s.grey.step));
        // Both sides must read the symbol for the comparison to hold.
        s.ok = result && result->getDimension() == 64 && sampler.BarcodeModuleSampling(result, modules) &&
               ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix)).isValid();
        return s;
    }();
    return symbol;
}

const Square64* Ready(benchmark::State& state)
{
    const Square64& s = Symbol();
    if (!s.ok) {
        state.SkipWithError("the 64 x 64 DataMatrix was not read by both");
        return nullptr;
    }
    return &s;
}

void BM_DataMatrixCornersSizeAndSampling64(benchmark::State& state)
{
    const Square64* ready = Ready(state);
    if (!ready)
        return;
    const Square64& s = *ready;
    for (auto _ : state) {
        DMSampler sampler(s.binary, s.greyImage, nullptr, nullptr, false);
        VTRef<KJQSamplerResult> result = sampler.SupplementLocationInfo(&s.area, nullptr, nullptr, 0, 0);
        VTRef<VTMatrix> modules;
        benchmark::DoNotOptimize(sampler.BarcodeModuleSampling(result, modules));
    }
}
BENCHMARK(BM_DataMatrixCornersSizeAndSampling64)->Unit(benchmark::kMicrosecond);

// Goal: fitting the 64 x 64 symbol's corners to its fixed pattern, with one
// corner most of a module off the grid, within one zxing-cpp ReadBarcode of
// the image; every move of the fit maps the pattern's points anew.
void BM_DataMatrixFitToFixedPattern64(benchmark::State& state)
{
    const Square64* ready = Ready(state);
    if (!ready)
        return;
    const Square64& s = *ready;
    DMSampler sampler(s.binary, s.greyImage, nullptr, nullptr, false);
    const VTRef<KJQSamplerResult> found = sampler.SupplementLocationInfo(&s.area, nullptr, nullptr, 0, 0);
    ResultPointList off = found ? found->getPoints() : ResultPointList();
    if (off.size() != 4) {
        state.SkipWithError("no corners found");
        return;
    }
    // Corners run clockwise from the top-left; the top-right one moves in by
    // 0.8 and down by 0.5 of a 4-pixel module.
    off[1] = MakeRef<zxing::ResultPoint>(off[1]->getX() - 3.2f, off[1]->getY() + 2.0f);
    const int size = found->getDimension();
    KJQSamplerResult start(off, sampler.createTransform(off[0], off[1], off[3], off[2], size, size), 4.0f, 0, 0, false);
    start.setDimension(size, size);
    if (!sampler.fitToFixedPattern(start)) {
        state.SkipWithError("the fit moves no corner");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sampler.fitToFixedPattern(start));
}
BENCHMARK(BM_DataMatrixFitToFixedPattern64)->Unit(benchmark::kMicrosecond);

void BM_ZXingReadBarcodeDataMatrix64(benchmark::State& state)
{
    const Square64* ready = Ready(state);
    if (!ready)
        return;
    const Square64& s = *ready;
    const ZXing::ImageView view(s.grey.data, s.grey.cols, s.grey.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(s.grey.step));
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result.isValid());
    }
}
BENCHMARK(BM_ZXingReadBarcodeDataMatrix64)->Unit(benchmark::kMicrosecond);

}  // namespace
