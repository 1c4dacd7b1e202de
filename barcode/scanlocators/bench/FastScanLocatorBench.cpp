// The whole fast scan of a 1920x1080 grey page with one Code 128 (every
// candidate call and the mask filling after each candidate): it should cost
// at most half of one 31x31 adaptive threshold of such a page
// (BM_AdaptiveThreshold31OfFullHdPage beside it).
#include <benchmark/benchmark.h>

#include "scanlocators/FastScanLocator.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        symboltools::SymbolPageRequest request;
        request.tool = "zint";
        request.options = "-b 20 --notext --height=40";
        request.data = "Fast scan bench 0123456789";
        request.moduleSize = 3;
        request.pageWidth = 1920;
        request.pageHeight = 1080;
        request.left = 600;
        request.top = 420;
        request.blurSigma = 1.0;
        request.noise = 0.3;
        return symboltools::makeSymbolPage(request).page;
    }();
    return page;
}

void BM_FastScanWholePage(benchmark::State& state)
{
    if (Page().empty()) {
        state.SkipWithError("zint or convert failed");
        return;
    }
    VTRef<VTMatrix> scan(new VTMatrix(Page()));
    size_t codes = 0;
    for (auto _ : state) {
        FastScanLocator locator(nullptr, VTLX_BinarizationModeStruct(), 0, scan, false);
        std::vector<FastScanLocator::StartPlace> places;
        std::vector<FastScanLocator::CodeInf> found;
        std::vector<FastScanLocator::Segments> lines;
        int index = 0, counter = 0;
        bool more = true;
        while (more) {
            FastScanLocator::CodeInf result;
            if (locator.GetSuspectedCodeArea(scan, places, found, result, index, lines, more)) {
                locator.FillMask(scan, result, counter, false, false);
                found.push_back(result);
            }
        }
        codes = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["codes"] = static_cast<double>(codes);
}
BENCHMARK(BM_FastScanWholePage)->Unit(benchmark::kMillisecond);

}  // namespace
