// 10,000 boundary-line searches started 10 px inside the sides of a turned,
// blurred dmtxwrite symbol, against cv::findContours on the symbol's crop:
// one search should cost less than the contour pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "localization/KJQBoundDetectorBase.h"
#include "testsupport/TurnedSymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// starts and directions run in parallel: entry k of both belongs to side k of the symbol. An empty
// binary means that the page could not be made.
struct Symbol {
    cv::Mat binary;
    cv::Rect crop;
    std::vector<VT_LineSegmentEnhanced> starts;
    std::vector<SearchDirection> directions;
};

const Symbol& TurnedSymbol()
{
    // Built once, on the first call. The benchmarks call this before their loops, so making the
    // page is not timed.
    static const Symbol symbol = [] {
        Symbol s;
        symboltools::SymbolPageRequest request;
        request.data = "BOUND40";
        request.moduleSize = 4;
        request.blurSigma = 0.8;
        // The ink box of the 14 x 14 symbol is 56 px.
        symboltools::turnInkBox(request, 56, 12.0);
        const symboltools::SymbolPage page = symboltools::makeSymbolPage(request);
        if (page.page.empty())
            return s;
        s.binary = symboltools::binarize(page.page);
        std::vector<cv::Point> corners;
        for (const cv::Point2f& c : page.corners)
            corners.emplace_back(cvRound(c.x), cvRound(c.y));
        // Adds 4 px on every side: the size grows by 8 and the origin moves back by 4. The box is
        // not clipped, so the page must leave that margin around the symbol.
        s.crop = cv::boundingRect(corners) + cv::Size(8, 8) - cv::Point(4, 4);
        const SearchDirection dirs[4] = {SD_UP, SD_RIGHT, SD_DOWN, SD_LEFT};
        for (int k = 0; k < 4; ++k) {
            // Sign of the outward direction in image coordinates, where y grows downwards. For
            // SD_UP it is -1, so inside() adds 10 to y and lands below the top side.
            const int out = (dirs[k] == SD_DOWN || dirs[k] == SD_RIGHT) ? 1 : -1;
            const bool alongY = dirs[k] == SD_UP || dirs[k] == SD_DOWN;
            auto inside = [&](const cv::Point2f& p) {
                return VTPoint_<int>(cvRound(p.x - (alongY ? 0 : out * 10)), cvRound(p.y - (alongY ? out * 10 : 0)));
            };
            // Side k runs from corner k to the next one, so the order of dirs must match the order
            // of the page's corners.
            const cv::Point2f p = page.corners[k];
            const cv::Point2f q = page.corners[(k + 1) % 4];
            // Uses the middle 80% of the side, which keeps the start line clear of the corners.
            s.starts.emplace_back(inside(p + (q - p) * 0.1f), inside(p + (q - p) * 0.9f));
            s.directions.push_back(dirs[k]);
        }
        return s;
    }();
    return symbol;
}

void BM_BoundLineSearch(benchmark::State& state)
{
    const Symbol& s = TurnedSymbol();
    if (s.binary.empty()) {
        state.SkipWithError("dmtxwrite or convert failed");
        return;
    }
    const VTMatrix image(s.binary);
    // One detector serves all iterations, so its construction stays out of the timing.
    KJQBoundDetectorBase detector(&image);
    size_t k = 0;
    for (auto _ : state) {
        VT_LineSegmentEnhanced result;
        float score = 0.0f;
        bool isGood = false;
        detector.SearchForBarcodeBoundLine(s.starts[k], s.directions[k], false, 2, false, result, score, isGood,
                                           nullptr, false, 3, false, -1, nullptr, nullptr, false);
        benchmark::DoNotOptimize(result);
        // Cycles through the four sides, so 10,000 iterations search each side 2,500 times.
        k = (k + 1) % s.starts.size();
    }
}
BENCHMARK(BM_BoundLineSearch)->Iterations(10000);

void BM_FindContoursOnCrop(benchmark::State& state)
{
    const Symbol& s = TurnedSymbol();
    if (s.binary.empty()) {
        state.SkipWithError("dmtxwrite or convert failed");
        return;
    }
    // Cloned so that the contour pass works on a compact image of its own instead of a view into
    // the whole page.
    const cv::Mat crop = s.binary(s.crop).clone();
    for (auto _ : state) {
        std::vector<std::vector<cv::Point>> contours;
        // This copy is made inside the timed loop and counts towards the contour pass.
        cv::Mat work = crop.clone();
        cv::findContours(work, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(contours);
    }
}
BENCHMARK(BM_FindContoursOnCrop);

}  // namespace
