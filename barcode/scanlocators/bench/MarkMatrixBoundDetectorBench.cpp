// Relocating, and bounding, one DotCode zone of a 1280x960 page against one
// 31x31 adaptive threshold of a 1920x1080 page: the detector works on the
// zone's crop only, so either should cost at most one threshold.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "scanlocators/MarkMatrixLocatorEntry.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A null area marks failure: it stays null when the page could not be made or the locator found
// nothing, and both zone benchmarks skip on it.
struct Zone {
    cv::Mat binary;
    VTRef<KJQ_CodeArea> area;
};

// Page, binarization and locator run once, on the first call; later calls get the same zone, so
// none of that work repeats between benchmarks. The first caller has it done before its timed
// loop.
const Zone& DotCodeZone()
{
    static const Zone zone = [] {
        Zone out;
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 115";
        request.data = "bound detector benchmark 0123456789";
        request.moduleSize = 10;
        request.pageWidth = 1280;
        request.pageHeight = 960;
        request.left = 480;
        request.top = 360;
        request.noise = 0.3;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        if (page.page.empty())
            return out;
        out.binary = symboltools::binarize(page.page);
        VTMatrix image(out.binary);
        VTRef<veltrosan::VTContourImg> contours = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(out.binary));
        std::vector<VTRef<KJQ_CodeArea>> found;
        StatisticCandidateMarkMatrixCodeArea(&image, contours.get(), found,
                                             TCT_DOTCODE, nullptr);
        // Only the first area found is kept, as the page carries a single symbol.
        if (!found.empty())
            out.area = found.front();
        return out;
    }();
    return zone;
}

void BM_RelocateDotCodeZone(benchmark::State& state)
{
    const Zone& zone = DotCodeZone();
    if (!zone.area) {
        state.SkipWithError("no DotCode zone (zint, convert or the locator failed)");
        return;
    }
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(zone.binary);
    // A copy by value, taken before the loop, because the detector works on the area itself and
    // may move its vertices.
    const MarkMatrixBarcodeInfo located = zone.area->markMatrixInfo;
    for (auto _ : state) {
        VTRef<KJQ_CodeArea> area = zone.area;
        // Each round must start from the located corners. Without this, a round would start from
        // the boundary the round before had left, and the rounds would time different work.
        std::copy(located.areaVertices, located.areaVertices + 4, area->markMatrixInfo.areaVertices);
        KJQMarkMatrixBoundDetector detector(image, image, nullptr, area, nullptr);
        detector.isDotCode = true;
        bool changed = false;
        float contrast = 0.0f;
        int extremes[2] = {0, 0};
        detector.RelocateInitialBoundary(changed, contrast, extremes);
        benchmark::DoNotOptimize(contrast);
    }
}
BENCHMARK(BM_RelocateDotCodeZone)->Unit(benchmark::kMillisecond);

void BM_FindDotcodeBoundaries(benchmark::State& state)
{
    const Zone& zone = DotCodeZone();
    if (!zone.area) {
        state.SkipWithError("no DotCode zone (zint, convert or the locator failed)");
        return;
    }
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(zone.binary);
    bool found = true;
    for (auto _ : state) {
        // Here each round works on a clone, so the shared zone keeps its state. The clone and the
        // detector's construction are timed together with the call.
        VTRef<KJQ_CodeArea> area = zone.area->Clone();
        area->markMatrixInfo.markCentres.clear();
        KJQMarkMatrixBoundDetector detector(image, image, nullptr, area, nullptr);
        // The detector call stands before the &&, so it runs in each round even after a failure;
        // one lost round keeps found false to the end.
        found = detector.FindDotcodeBoundaries() && found;
    }
    if (!found)
        state.SkipWithError("the detector lost the zone");
}
BENCHMARK(BM_FindDotcodeBoundaries)->Unit(benchmark::kMillisecond);

void BM_AdaptiveThreshold31OfFullHdPage(benchmark::State& state)
{
    cv::Mat page(1080, 1920, CV_8UC1);
    // The upper bound of randu is exclusive, so the pixels take values 0 to 255. The page is
    // filled once, outside the timed loop.
    cv::randu(page, 0, 256);
    cv::Mat out;
    for (auto _ : state) {
        cv::adaptiveThreshold(page, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 5);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_AdaptiveThreshold31OfFullHdPage)->Unit(benchmark::kMillisecond);

}  // namespace
