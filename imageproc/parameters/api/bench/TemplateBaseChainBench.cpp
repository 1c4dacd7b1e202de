#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "falvex/FKW_Functions.h"
#include "falvex/VT_QVLParameter.h"

namespace {

using namespace veltrosan;

// A template whose target ROI definitions each inherit from the next one.
std::string BaseChain(int length)
{
    std::string json = "{\"TargetROIDefOptions\": [";
    char entry[96];
    for (int i = 0; i < length; ++i) {
        if (i + 1 < length)
            std::snprintf(entry, sizeof(entry), "{\"Name\": \"r%06d\", \"BaseTargetROIDefName\": \"r%06d\"},", i, i + 1);
        else
            std::snprintf(entry, sizeof(entry), "{\"Name\": \"r%06d\"}", i);
        json += entry;
    }
    return json + "]}";
}

// Reading a template with a chain of base entries; linear in the chain.
void BM_ReadBaseChain(benchmark::State& state)
{
    const std::string json = BaseChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int code = 0;
        VTRef<VT_QVLParameter> set(FKW_CreateQVLParameter(&code, json.c_str(), nullptr, 0));
        if (code != 0) {
            state.SkipWithError("template refused");
            return;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadBaseChain)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
