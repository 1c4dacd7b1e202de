#pragma once

#include <algorithm>
#include <chrono>
#include <limits>

#include <benchmark/benchmark.h>

namespace testsupport {

// Runs ours and the peer in turn and reports the ratio of their best times,
// which a busy machine disturbs far less than either time alone.
template <typename Ours, typename Peer>
void ReportRatio(benchmark::State& state, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    double best[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        best[0] = std::min(best[0], std::chrono::duration<double>(t1 - t0).count());
        best[1] = std::min(best[1], std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ours_ms"] = best[0] * 1e3;
    state.counters["peer_ms"] = best[1] * 1e3;
    state.counters["ratio"] = best[0] / best[1];
}

}  // namespace testsupport
