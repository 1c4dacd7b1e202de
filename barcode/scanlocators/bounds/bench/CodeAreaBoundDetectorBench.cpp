// One bound detection on a rough zone of a 400x400 px QR code on a 1920x1080
// page against one 31x31 mean adaptive threshold of the whole page: the
// detection should cost no more than that threshold.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Page {
    Page()
    {
        symboltools::SymbolPageRequest request;
        request.tool = "qrencode";
        request.data = "bound detection benchmark, a QR code of about forty modules";
        request.moduleSize = 10;
        request.pageWidth = 1920;
        request.pageHeight = 1080;
        request.left = 700;
        request.top = 300;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        grey = page.page;
        // If the symbol could not be made, binary and rough stay as constructed; both benchmarks
        // test grey before touching them.
        if (grey.empty())
            return;
        binary = VTMatrix(symboltools::binarize(grey));
        const int off = 25;
        // Signs for top left, top right, bottom right and bottom left push each corner 25 pixels
        // outward on both axes: (700, 300) becomes (675, 275).
        const int sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            rough[k] = VTPoint_<int>(static_cast<int>(page.corners[k].x) + sx[k] * off,
                                     static_cast<int>(page.corners[k].y) + sy[k] * off);
    }

    cv::Mat grey;
    VTMatrix binary;
    VTPoint_<int> rough[4];
};

const Page& GetPage()
{
    // Made on the first call and shared, so drawing the symbol stays outside both timed loops.
    static const Page page;
    return page;
}

void BM_DetectBoundRoughQR(benchmark::State& state)
{
    const Page& page = GetPage();
    if (page.grey.empty()) {
        state.SkipWithError("qrencode or convert failed");
        return;
    }
    // The detector takes non-const image pointers, while the shared page is const.
    VTMatrix binary = page.binary;
    for (auto _ : state) {
        // Zone and bounds are built anew every round because edges changed through AreaBoundsInfo
        // land in the zone; a reused zone might not start from the rough corners.
        KJQ_CodeArea zone(binary.cols(), binary.rows());
        zone.SetVertices(page.rough);
        zone.formatContainer.locatedType = LBF_QR_CODE;
        zone.locationMode = 8;
        AreaBoundsInfo bounds(&zone);
        CodeAreaBoundDetector detector(&bounds, &binary, &binary, nullptr, BF_QR_CODE, nullptr);
        BoundStatus status;
        benchmark::DoNotOptimize(detector.DetectBound(status));
    }
}
BENCHMARK(BM_DetectBoundRoughQR)->Unit(benchmark::kMillisecond);

void BM_AdaptiveThreshold31Page(benchmark::State& state)
{
    const Page& page = GetPage();
    if (page.grey.empty()) {
        state.SkipWithError("qrencode or convert failed");
        return;
    }
    // Kept outside the loop, so the output buffer is allocated once and only the thresholding is
    // timed after that.
    cv::Mat out;
    for (auto _ : state) {
        cv::adaptiveThreshold(page.grey, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 10);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_AdaptiveThreshold31Page)->Unit(benchmark::kMillisecond);

}  // namespace
