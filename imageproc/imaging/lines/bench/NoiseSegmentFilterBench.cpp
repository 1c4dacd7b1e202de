// The noise-run merge on a long probe row over a speckled bar region: runs of
// two to nine pixels with a one-pixel speck after every third, so that a
// merge happens all along the row, by colour and by limits of each run's own.
#include <benchmark/benchmark.h>

#include <vector>

#include <opencv2/core.hpp>

#include "falvex/KJQ_ProbeLineInfoStatistics.h"

using namespace veltrosan;
using kjq::KJQ_ProbeLineInfoStatistics;
using Segment = VT_BinaryImageProbeLine::SegmentInfo;

namespace {

std::vector<Segment> SpeckledRow(int runs)
{
    std::vector<Segment> row;
    cv::RNG rng(5);
    int colour = 255;
    int position = 0;
    for (int i = 0; i < runs; ++i) {
        Segment run;
        run.index = i;
        run.length = i % 4 == 3 ? 1 : rng.uniform(2, 10);
        run.normalizedLength = run.length * 100;
        run.startPosition = position;
        run.color = colour;
        position += run.length;
        run.endPosition = position - 1;
        row.push_back(run);
        colour = 255 - colour;
    }
    return row;
}

void BM_MergeNoiseRunsByColour(benchmark::State& state)
{
    const std::vector<Segment> row = SpeckledRow(static_cast<int>(state.range(0)));
    std::vector<Segment> runs;
    for (auto _ : state) {
        runs = row;
        benchmark::DoNotOptimize(KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, 2, 2));
    }
}
BENCHMARK(BM_MergeNoiseRunsByColour)->Arg(200)->Arg(2000);

void BM_MergeNoiseRunsByOwnLimits(benchmark::State& state)
{
    const std::vector<Segment> row = SpeckledRow(static_cast<int>(state.range(0)));
    std::vector<int> limits;
    for (size_t i = 0; i < row.size(); ++i)
        limits.push_back(2 + static_cast<int>(i % 3 == 0));
    std::vector<Segment> runs;
    for (auto _ : state) {
        runs = row;
        benchmark::DoNotOptimize(KJQ_ProbeLineInfoStatistics::GetFilterNoiseSegment2(runs, limits));
    }
}
BENCHMARK(BM_MergeNoiseRunsByOwnLimits)->Arg(200)->Arg(2000);

}  // namespace
