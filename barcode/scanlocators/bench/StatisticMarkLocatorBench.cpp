// The whole statistic mark locator call on a 1280x960 page with one DotCode
// against tracing the same binary page with cv::findContours (two-level
// hierarchy, every point): the locator should stay within four tracings.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/VTContourImg.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "scanlocators/MarkMatrixLocatorEntry.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Both benchmarks read this one binary page, so they are compared on the same pixels. It is built
// on the first call, and an empty matrix stands for a failed generator.
const cv::Mat& Binary()
{
    static const cv::Mat binary = [] {
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 115";
        request.data = "statistic locator benchmark 0123456789";
        request.moduleSize = 8;
        request.pageWidth = 1280;
        request.pageHeight = 960;
        request.left = 500;
        request.top = 380;
        request.noise = 0.3;
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        return page.page.empty() ? cv::Mat() : symboltools::binarize(page.page);
    }();
    return binary;
}

void BM_StatisticMarkLocator(benchmark::State& state)
{
    const cv::Mat& binary = Binary();
    if (binary.empty()) {
        state.SkipWithError("zint or convert failed");
        return;
    }
    VTMatrix image(binary);
    size_t zones = 0;
    for (auto _ : state) {
        // A new contour image in each round, so that nothing kept in it by an earlier call can
        // shorten the next. Its construction is part of the measured time.
        VTRef<veltrosan::VTContourImg> caller = MakeRef<veltrosan::VTContourImg>(MakeRef<VTMatrix>(binary));
        std::vector<VTRef<KJQ_CodeArea>> found;
        StatisticCandidateMarkMatrixCodeArea(&image, caller.get(), found,
                                             TCT_DOTCODE, nullptr);
        // The counter reports the zones of the last round. A count of 0 shows that the time was
        // measured on a page where the locator found nothing.
        zones = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_StatisticMarkLocator)->Unit(benchmark::kMillisecond);

void BM_FindContoursOfSamePage(benchmark::State& state)
{
    const cv::Mat& binary = Binary();
    if (binary.empty()) {
        state.SkipWithError("zint or convert failed");
        return;
    }
    for (auto _ : state) {
        // The copy keeps the shared page unchanged whatever findContours does to its input. It is
        // made inside the loop, so its cost counts towards the tracing time.
        cv::Mat work = binary.clone();
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(work, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours.data());
    }
}
BENCHMARK(BM_FindContoursOfSamePage)->Unit(benchmark::kMillisecond);

}  // namespace
