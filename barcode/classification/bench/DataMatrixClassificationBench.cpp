// Classifying 1,000 DataMatrix zones (dmtxwrite symbols of eight sizes,
// modules of 2 to 6 pixels, upright and turned by 15 degrees). The goal: a
// zone costs no more than one cv::findContours on its crop, which the
// second benchmark measures on the same crops; the first reports the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "classification/DataMatrixClassifier.h"
#include "testsupport/DmtxSymbols.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Shared by both benchmarks and the contour timing, so the ratio compares equal numbers of crops.
constexpr int kZones = 1000;

struct Sample {
    symboltools::TurnedSymbol symbol;
    // The same pixels as symbol.image, in the form the classifier takes.
    VTRef<VTMatrix> image;
};

// Renders on the first call and keeps the result, at most 8 sizes * 2 angles = 16 samples. A size
// without a grid is skipped, so the list is empty when no symbol could be made.
const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> list;
        int module = 2;
        for (const char* size : {"10x10", "16x16", "24x24", "32x32", "48x48", "64x64", "8x32", "16x48"}) {
            const symboltools::Grid grid = symboltools::dmtxGrid(size);
            if (grid.empty())
                continue;
            for (double degrees : {0.0, 15.0}) {
                Sample sample;
                sample.symbol = symboltools::renderTurned(grid, module, degrees);
                sample.image = MakeRef<VTMatrix>(sample.symbol.image);
                list.push_back(sample);
            }
            // Modules go 2, 3, 4, 5, 6 and back to 2, so 48x48 gets 6 pixels and 64x64 gets 2. A
            // skipped size does not advance the module.
            module = module == 6 ? 2 : module + 1;
        }
        return list;
    }();
    return samples;
}

double FindContoursSeconds(const std::vector<Sample>& samples)
{
    const auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (int i = 0; i < kZones; ++i) {
        // The samples are used in turn: with 16 of them, the first eight come up 63 times and the
        // others 62. Tracing a clone keeps the shared crop unchanged, and the copying counts
        // towards the measured time.
        cv::Mat crop = samples[static_cast<std::size_t>(i) % samples.size()].symbol.image.clone();
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(crop, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
        found += contours.size();
    }
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ClassifyThousandDataMatrixZones(benchmark::State& state)
{
    const std::vector<Sample>& samples = Samples();
    if (samples.empty()) {
        state.SkipWithError("dmtxwrite missing");
        return;
    }
    // Timed by hand beside the library's own clock, because the ratio needs the seconds inside
    // this function.
    double classifying = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int found = 0;
        for (int i = 0; i < kZones; ++i) {
            const Sample& sample = samples[static_cast<std::size_t>(i) % samples.size()];
            // The classifier changes the zone's located formats, so each round needs a new zone
            // that still has both candidates.
            KJQ_CodeArea zone = symboltools::zoneOn(sample.symbol, LBF_DATAMATRIX | LBF_QR_CODE);
            DataMatrixClassifier classifier(sample.image.get(), zone, nullptr);
            classifier.Classify();
            found += (zone.formatContainer.locatedType & LBF_DATAMATRIX) != 0;
        }
        benchmark::DoNotOptimize(found);
        classifying += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Read after the loop, when the number of iterations is final.
    const double perIteration = classifying / static_cast<double>(state.iterations());
    // The contours are traced once, outside the timed loop. A ratio of 0.8 means that classifying
    // took four fifths of their time.
    state.counters["ratio_to_findContours"] = perIteration / FindContoursSeconds(samples);
    state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_ClassifyThousandDataMatrixZones)->Unit(benchmark::kMillisecond);

void BM_FindContoursOnThousandCrops(benchmark::State& state)
{
    const std::vector<Sample>& samples = Samples();
    if (samples.empty()) {
        state.SkipWithError("dmtxwrite missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FindContoursSeconds(samples));
    state.SetItemsProcessed(state.iterations() * kZones);
}
BENCHMARK(BM_FindContoursOnThousandCrops)->Unit(benchmark::kMillisecond);

}  // namespace
