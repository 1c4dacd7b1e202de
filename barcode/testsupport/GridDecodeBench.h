#pragma once

// The timed loop of the grid-decoding benchmarks: every grid decoded once
// per iteration, the run refused when one fails.

#include <benchmark/benchmark.h>

#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/BitMatrix.h"

namespace symboltools {

// decodeOne(grid) returns whether the grid decoded.
template <class DecodeOne>
void decodeEveryGrid(benchmark::State& state, const std::vector<veltrosan::VTRef<zxing::BitMatrix>>& grids,
                     DecodeOne decodeOne)
{
    const int expected = static_cast<int>(grids.size());
    for (auto _ : state) {
        int decoded = 0;
        for (const auto& grid : grids)
            if (decodeOne(grid))
                ++decoded;
        if (decoded != expected) {
            state.SkipWithError("a grid failed to decode");
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

}  // namespace symboltools
