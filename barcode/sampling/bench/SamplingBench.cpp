/*
 * Compares QR sampling with two yardsticks on one version-10 symbol: a plain OpenCV warp to the
 * module grid, and a full ZXing read. The symbol, its zone and its first location candidate are
 * prepared once, outside the timed loops. Two benchmarks reuse the stored candidate's transform
 * and so measure sampling alone, while another repeats the location step in every iteration. All
 * of them skip when the setup found no 57-module candidate.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchImages.h"
#include "sampling/KJQQRModuleSampler.h"

// Goals: sampling a version-10 symbol through its transform at most twice a
// nearest-neighbour cv::warpPerspective of the image to the 57 x 57 grid; the
// location supplement with sampling at most one zxing-cpp ReadBarcode.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// candidate is set only when ok is true, and its transform maps grid coordinates, in modules, to
// image pixels. Code that uses it must go through Ready first.
struct Version10 {
    cv::Mat grey;
    VTRef<VTMatrix> binary;
    VTRef<VTMatrix> greyImage;
    VTRef<KJQSamplerResult> candidate;
    KJQ_CodeArea area{0, 0};
    bool ok = false;
};

const Version10& Symbol()
{
    static const Version10 symbol = [] {
        Version10 s;
        const samplingbench::BenchImage image =
            samplingbench::RenderSymbol("qrencode -v 10 -l M -s 4 -m 4", "'SAMPLING BENCHMARK VERSION 10'");
        if (image.empty())
            return s;
        s.grey = image.grey;
        s.binary = image.binary;
        s.greyImage = image.greyImage;
        const cv::Mat& binary = s.binary->GetMat();
        s.area = KJQ_CodeArea(binary.cols, binary.rows);
        // Version 10 has 17 + 4 * 10 = 57 modules a side. At 4 pixels a module with a margin of 4
        // modules, the symbol starts at pixel 16 and its side is 228 pixels, so the vertices run
        // from 16 to 244.
        const int q = 16, side = 57 * 4;
        VTPoint_<int> v[4] = {{q, q}, {q + side, q}, {q + side, q + side}, {q, q + side}};
        s.area.SetVertices(v);
        auto sampler = MakeRef<KJQQRModuleSampler>(s.binary, s.greyImage, nullptr, false);
        // Only the first candidate is checked and kept; one of another dimension would not fit the
        // fixed 57 x 57 grid used by the benchmarks below.
        SamplerResultList candidates = sampler->SupplementLocationInfo(&s.area, false, kQRPartitionWholeBarcode);
        if (candidates.empty() || candidates.front()->getDimension() != 57)
            return s;
        s.candidate = candidates.front();
        s.ok = true;
        return s;
    }();
    return symbol;
}

// The symbol, or null with the benchmark marked as skipped.
const Version10* Ready(benchmark::State& state)
{
    const Version10& s = Symbol();
    if (!s.ok) {
        state.SkipWithError("no version-10 candidate");
        return nullptr;
    }
    return &s;
}

void BM_GridSamplingVersion10(benchmark::State& state)
{
    const Version10* ready = Ready(state);
    if (!ready)
        return;
    const Version10& s = *ready;
    // The sampler is built outside the loop and given no grey image, so the loop times just the
    // reading of the binary image through the known transform.
    auto sampler = MakeRef<KJQQRModuleSampler>(s.binary, VTRef<VTMatrix>(), nullptr, false);
    for (auto _ : state) {
        VTRef<VTMatrix> greyOut;
        int score = 0;
        VTRef<zxing::BitMatrix> bits = sampler->GridSampling(s.binary, greyOut, 57, 57, s.candidate->getTransform(),
                                                             score, false, true, false, 0, 0,
                                                             VTRef<zxing::BitMatrix>(), false);
        benchmark::DoNotOptimize(bits.get());
    }
}
BENCHMARK(BM_GridSamplingVersion10);

void BM_WarpPerspectiveNearestTo57(benchmark::State& state)
{
    const Version10* ready = Ready(state);
    if (!ready)
        return;
    const Version10& s = *ready;
    // Grid pixel (i, j) reads the image at the module centre (i + 0.5, j + 0.5).
    cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    // The shift is applied first: grid pixel (0, 0) becomes (0.5, 0.5), which the transform places
    // about 2 pixels into the first 4-pixel module, near (18, 18). Without it the warp would read
    // module corners, where neighbouring colours meet.
    const cv::Mat gridToImage = s.candidate->getTransform()->GetMat() * shift;
    // Declared outside the loop so that warpPerspective can reuse the 57 x 57 buffer after the
    // first iteration.
    cv::Mat out;
    for (auto _ : state) {
        // WARP_INVERSE_MAP tells OpenCV that the matrix already goes from output to input; without
        // the flag it would invert the matrix first and sample the wrong places.
        cv::warpPerspective(s.binary->GetMat(), out, gridToImage, cv::Size(57, 57),
                            cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_WarpPerspectiveNearestTo57);

void BM_SupplementAndSampleVersion10(benchmark::State& state)
{
    const Version10* ready = Ready(state);
    if (!ready)
        return;
    const Version10& s = *ready;
    for (auto _ : state) {
        auto sampler = MakeRef<KJQQRModuleSampler>(s.binary, s.greyImage, nullptr, false);
        SamplerResultList candidates = sampler->SupplementLocationInfo(&s.area, false, kQRPartitionWholeBarcode);
        VTRef<VTMatrix> greyOut;
        // front() needs a non-empty list; the setup got one from the same zone and images before
        // it set ok.
        sampler->BarcodeModuleSampling(candidates.front(), greyOut, false);
        benchmark::DoNotOptimize(candidates.front().get());
    }
}
BENCHMARK(BM_SupplementAndSampleVersion10);

void BM_ZXingReadBarcodeVersion10(benchmark::State& state)
{
    const Version10* ready = Ready(state);
    if (!ready)
        return;
    const Version10& s = *ready;
    const ZXing::ImageView view(s.grey.data, s.grey.cols, s.grey.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(s.grey.step));
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result.isValid());
    }
}
BENCHMARK(BM_ZXingReadBarcodeVersion10);

}  // namespace
