#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

// Every crop once per iteration; the run is refused when the crops could
// not all be made or one is not read. A crop carries its expected text.
template <class Crop, class ReadOne>
void ReadEveryCrop(benchmark::State& state, const std::vector<Crop>& crops, std::size_t expected, ReadOne readOne)
{
    if (crops.size() != expected) {
        state.SkipWithError("the crops could not be made");
        return;
    }
    for (auto _ : state) {
        for (const Crop& c : crops) {
            if (!readOne(c)) {
                state.SkipWithError(("not read: " + c.text).c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(crops.size()));
}
