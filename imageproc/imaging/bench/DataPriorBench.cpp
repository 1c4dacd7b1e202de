// Walking the variations of a reading: positions without a second
// candidate, many with only a second one and a few with more, the shape a
// module sampler hands over.
#include <benchmark/benchmark.h>

#include <vector>

#include "falvex/VTDataPriorIterater.h"

namespace {

using namespace veltrosan;

std::vector<AmbiguousIndexValuesInfo> Reading(int positions, int every)
{
    std::vector<AmbiguousIndexValuesInfo> infos;
    for (int p = 0; p < positions; ++p) {
        const int count = p % every == 0 ? 4 : 1 + p % 2;
        std::vector<int> values;
        for (int c = 0; c < count; ++c)
            values.push_back(p * 10 + c);
        infos.emplace_back(values, positions - p, p);
    }
    return infos;
}

void BM_DataPriorWalk(benchmark::State& state)
{
    const int positions = static_cast<int>(state.range(0));
    long long steps = 0;
    for (auto _ : state) {
        std::vector<AmbiguousIndexValuesInfo> infos = Reading(positions, 5);
        VTDataPriorIterater it(3, &infos);
        while (it.UpdateCurAmbiguousWordsArray())
            ++steps;
        benchmark::DoNotOptimize(it.curWords.data());
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DataPriorWalk)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
