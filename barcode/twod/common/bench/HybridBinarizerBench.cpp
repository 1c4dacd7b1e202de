// Speed of the hybrid binarizer's image form on a blurred, noisy qrencode
// page, for each block size the decoders ask for (4 to 32 pixels).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "testsupport/SymbolPage.h"
#include "twod/common/HybridBinarizer.h"

namespace {

using veltrosan::VTMatrix;
using veltrosan::VTRef;

const cv::Mat& Page()
{
    // Being a static local, the page is built once, on the first call, and shared by all block
    // sizes.
    static const cv::Mat page = [] {
        symboltools::SymbolPageRequest request;
        request.tool = "qrencode";
        request.options = "-l M -v 8";
        request.data = "HYBRID BINARIZER BENCH PAGE";
        request.moduleSize = 5;
        request.pageWidth = 640;
        request.pageHeight = 480;
        request.left = 150;
        request.top = 60;
        request.blurSigma = 1.0;
        request.noise = 0.5;
        return symboltools::makeSymbolPage(request).page;
    }();
    return page;
}

void BM_HybridBinarizerImage(benchmark::State& state)
{
    // This first use also triggers the page's construction, so that cost falls before the timed
    // loop.
    if (Page().empty()) {
        state.SkipWithError("qrencode or ImageMagick missing");
        return;
    }
    const VTRef<VTMatrix> source(new VTMatrix(Page()));
    const int power = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Constructing inside the loop puts a whole binarization into each pass instead of asking
        // one object repeatedly.
        zxing::HybridBinarizer binarizer(source, power, false, true);
        benchmark::DoNotOptimize(binarizer.GetBinVTMatrix().get());
    }
    // Counts pixels as items, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Page().total()));
}
// The argument is a power of two: 2, 3, 4 and 5 give blocks of 4, 8, 16 and 32 pixels.
BENCHMARK(BM_HybridBinarizerImage)->DenseRange(2, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
