#include <benchmark/benchmark.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "ZintSymbols.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"

using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

// A 10-column, 20-row PDF417 at 3 px a module, rows 3 modules tall.
const VTRef<VTMatrix>& symbol()
{
    static const VTRef<VTMatrix> image = [] {
        std::string text;
        for (int k = 0; k < 150; ++k)
            text += static_cast<char>(k % 3 == 0 ? '0' + k % 10 : 'a' + (k * 7) % 26);
        pdf417test::Grid grid =
            pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --cols=10 --rows=20", text), false);
        return grid.empty() ? VTRef<VTMatrix>() : pdf417test::render(grid, 3, 3, 2);
    }();
    return image;
}

// The sampler's scan of the image, once per iteration; the results of the last.
void RunScan(benchmark::State& state, const VTRef<VTMatrix>& image)
{
    if (!image) {
        state.SkipWithError("zint made no symbol");
        return;
    }
    int results = 0;
    for (auto _ : state) {
        veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(nullptr);
        VTRef<zxing::pdf417::PDF417DetectorResult> found;
        VTRef<zxing::PDF417DecodeInfo> info;
        results = static_cast<int>(sampler.scan(found, image, nullptr, nullptr, nullptr, false, info).size());
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = results;
}

void BM_SamplerScan(benchmark::State& state)
{
    RunScan(state, symbol());
}
BENCHMARK(BM_SamplerScan)->Unit(benchmark::kMicrosecond);

// A tall symbol whose data columns are wiped out by a light band: only the
// row indicators read, so every row of every data column looks back for
// where its codeword starts. That look-back must not grow with the rows.
const VTRef<VTMatrix>& symbolWithUnreadableColumns()
{
    static const VTRef<VTMatrix> image = [] {
        std::string text;
        for (int k = 0; k < 400; ++k)
            text += static_cast<char>('a' + (k * 11) % 26);
        pdf417test::Grid grid =
            pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --cols=8 --rows=60", text), false);
        if (grid.empty())
            return VTRef<VTMatrix>();
        VTRef<VTMatrix> rendered = pdf417test::render(grid, 3, 3, 2);
        cv::Mat& pixels = rendered->GetMat();
        const int modules = static_cast<int>(grid.front().size());
        // Start pattern and left indicator: 34 modules; right indicator and stop: 35.
        const int from = (34 + 2 + 4) * 3, to = (modules - 35 + 2 - 4) * 3;
        pixels(cv::Rect(from, 0, to - from, pixels.rows)).setTo(0);
        return rendered;
    }();
    return image;
}

void BM_SamplerScanUnreadableDataColumns(benchmark::State& state)
{
    RunScan(state, symbolWithUnreadableColumns());
}
BENCHMARK(BM_SamplerScanUnreadableDataColumns)->Unit(benchmark::kMicrosecond);

// The peer reader's whole read of the same image (dark modules low).
void BM_PeerReadBarcode(benchmark::State& state)
{
    const VTRef<VTMatrix>& image = symbol();
    if (!image) {
        state.SkipWithError("zint made no symbol");
        return;
    }
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(image->rows() * image->cols()));
    for (int y = 0; y < image->rows(); ++y)
        for (int x = 0; x < image->cols(); ++x)
            grey[static_cast<std::size_t>(y * image->cols() + x)] =
                static_cast<std::uint8_t>(255 - image->GetMat().at<std::uint8_t>(y, x));
    const ZXing::ImageView view(grey.data(), image->cols(), image->rows(), ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::PDF417);
    bool read = false;
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        read = result.isValid();
        benchmark::DoNotOptimize(read);
    }
    state.counters["read"] = read ? 1 : 0;
}
BENCHMARK(BM_PeerReadBarcode)->Unit(benchmark::kMicrosecond);

}  // namespace
