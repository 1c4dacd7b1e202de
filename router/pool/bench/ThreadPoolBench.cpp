// Cost of handing units through the worker pool: enqueue, priority order,
// wake-up and the finish signal, with units that do no work.
#include <benchmark/benchmark.h>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTSemaphore.h"
#include "pool/VTThreadPool.h"

namespace {

using namespace veltrosan;

// Process is empty, so the measured time is the pool's own; FinishTask signals once per unit from
// the worker that ran it.
class EmptyUnit : public VTObjectBase {
public:
    EmptyUnit(VTSemaphore& done, unsigned int priority) : m_done(done), m_priority(priority) {}
    unsigned int GetPriority() const { return m_priority; }
    void LogPush() const {}
    void LogPop() const {}
    void Process() {}
    void FinishTask() { m_done.Produce(); }

private:
    VTSemaphore& m_done;
    unsigned int m_priority;
};

void BM_PoolRoundTrip(benchmark::State& state)
{
    constexpr int kUnits = 1000;
    VTThreadPool<EmptyUnit> pool;
    pool.Init(static_cast<int>(state.range(0)));
    pool.WaitForFreeWorker();
    VTSemaphore done(0);
    for (auto _ : state) {
        for (int i = 0; i < kUnits; ++i) {
            VTRef<EmptyUnit> unit(new EmptyUnit(done, static_cast<unsigned int>(i % 17)));
            pool.Enqueue(unit);
        }
        // One Consume per unit empties the round before the next begins, so no queued units carry
        // over between iterations.
        for (int i = 0; i < kUnits; ++i)
            done.Consume();
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}
// Real time, because the work happens on the workers while the measuring thread mostly sleeps in
// Consume.
BENCHMARK(BM_PoolRoundTrip)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

void BM_PriorityQueue(benchmark::State& state)
{
    VTSemaphore unused(0);
    const int count = static_cast<int>(state.range(0));
    std::vector<VTRef<EmptyUnit>> units;
    // Scatters the priorities: i = 0, 1, 2, 3 gives 0, 856, 703, 550. As 1009 is prime, values
    // repeat only from i = 1009 on.
    for (int i = 0; i < count; ++i)
        units.emplace_back(new EmptyUnit(unused, static_cast<unsigned int>((i * 7919) % 1009)));
    VTSafePriorityQueue<EmptyUnit> queue;
    // The vector keeps a reference to each unit, so the loop times heap work and not allocation or
    // destruction.
    for (auto _ : state) {
        for (auto& unit : units)
            queue.enqueue(unit);
        VTRef<EmptyUnit> out;
        while (queue.dequeue(out))
            benchmark::DoNotOptimize(out.get());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PriorityQueue)->Arg(16)->Arg(1024);

}  // namespace
