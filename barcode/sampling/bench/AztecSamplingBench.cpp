/*
 * Times Aztec detection plus module sampling against ZXing reading the same pixels. Both
 * benchmarks use one symbol that is rendered and checked on first use and then shared read-only,
 * which keeps the generator's cost out of the timed loops. If that setup fails, each benchmark
 * marks itself skipped and returns before its loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <ZXing/ReadBarcode.h>

#include "BenchImages.h"
#include "sampling/AztecSampler.h"

// Goal: detection with sampling of a 32-layer Aztec symbol at 3 pixels a
// module at most one zxing-cpp ReadBarcode of the same image.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

struct Layers32 {
    cv::Mat grey;
    VTRef<VTMatrix> binary;
    VTRef<VTMatrix> greyImage;
    KJQ_CodeArea area{0, 0};
    bool ok = false;
};

const Layers32& Symbol()
{
    static const Layers32 symbol = [] {
        Layers32 s;
        // For full-range symbols zint's version number is the layer count plus 4, so 36 asks for
        // 32 layers. Scale 1.5 gives the 3 pixels a module that moduleSize states below.
        const samplingbench::BenchImage image =
            samplingbench::RenderSymbol("zint -b 92 --vers=36 --scale=1.5", "-d 'AZTEC SAMPLING BENCHMARK'");
        if (image.empty())
            return s;
        s.grey = image.grey;
        s.binary = image.binary;
        s.greyImage = image.greyImage;
        const cv::Mat& binary = s.binary->GetMat();
        s.area = KJQ_CodeArea(binary.cols, binary.rows);
        s.area.moduleSize = 3.0f;
        // The zone is the whole image, clockwise from the top-left; the - 1 keeps each vertex on a
        // pixel inside it.
        VTPoint_<int> v[4] = {{0, 0}, {binary.cols - 1, 0}, {binary.cols - 1, binary.rows - 1}, {0, binary.rows - 1}};
        s.area.SetVertices(v);
        auto sampler = MakeRef<AztecSampler>(s.binary, s.greyImage, nullptr);
        s.ok = sampler->SupplementLocationInfo(&s.area, nullptr) && sampler->nbLayers == 32;
        return s;
    }();
    return symbol;
}

const Layers32* Ready(benchmark::State& state)
{
    const Layers32& s = Symbol();
    if (!s.ok) {
        state.SkipWithError("no 32-layer Aztec symbol");
        return nullptr;
    }
    return &s;
}

void BM_AztecDetectAndSample32Layers(benchmark::State& state)
{
    const Layers32* ready = Ready(state);
    if (!ready)
        return;
    const Layers32& s = *ready;
    for (auto _ : state) {
        // Detection leaves state such as nbLayers in the sampler, so each iteration starts with a
        // new one. The result goes on untested because the setup accepted the same call on the
        // same images.
        auto sampler = MakeRef<AztecSampler>(s.binary, s.greyImage, nullptr);
        VTRef<AztecSamplerResult> result = sampler->SupplementLocationInfo(&s.area, nullptr);
        VTRef<VTMatrix> greyOut;
        sampler->BarcodeModuleSampling(result, greyOut);
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_AztecDetectAndSample32Layers);

void BM_ZXingReadBarcodeAztec32Layers(benchmark::State& state)
{
    const Layers32* ready = Ready(state);
    if (!ready)
        return;
    const Layers32& s = *ready;
    const ZXing::ImageView view(s.grey.data, s.grey.cols, s.grey.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(s.grey.step));
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Aztec);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result.isValid());
    }
}
BENCHMARK(BM_ZXingReadBarcodeAztec32Layers);

}  // namespace
