/*
 * Measures how graph building scales with depth and what loading and finishing an image costs,
 * using layered graphs in which the number of paths doubles with each stage while the edges grow
 * linearly.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/VTDependencyGraphImp.h"
#include "falvex/VTMatrix.h"
#include "ostrune/VTDataManagerPool.h"

namespace {

using namespace veltrosan;
using Defs = std::vector<VTRef<VT_TargetROIDef>>;

// The filter flag is separate from the references because a filter without names would refer to
// every other definition, whereas a definition without a filter refers to none.
VTRef<VT_TargetROIDef> Definition(const std::string& name, const std::vector<std::string>& references, bool filter)
{
    VTRef<VT_TargetROIDef> definition = MakeRef<VT_TargetROIDef>();
    definition->SetName(name);
    definition->AddTaskSettingName("task");
    definition->GetTaskTypeMap()["task"] = TT_BARCODE;
    if (filter) {
        VTRef<VT_ReferenceObjectFilter> f = MakeRef<VT_ReferenceObjectFilter>();
        f->GetReferenceTargetROIDefNameArray() = references;
        definition->GetLocation().SetReferenceObjectFilter(f);
    }
    return definition;
}

// Stages of two definitions, each referencing both of the stage before.
Defs Diamonds(int stages)
{
    Defs defs;
    for (int s = 0; s < stages; ++s) {
        // Stage 1 is named s1001 and refers to s1000a and s1000b. For stage 0 the earlier name is
        // s999, which goes unused because no filter is set.
        const std::string prev = "s" + std::to_string(1000 + s - 1);
        const std::string cur = "s" + std::to_string(1000 + s);
        defs.push_back(Definition(cur + "a", {prev + "a", prev + "b"}, s > 0));
        defs.push_back(Definition(cur + "b", {prev + "a", prev + "b"}, s > 0));
    }
    return defs;
}

// Building must stay linear in the edges however many paths there are.
void BM_BuildDiamondGraph(benchmark::State& state)
{
    const Defs defs = Diamonds(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VTDependencyGraphImp graph("diamonds");
        // The last definition is the sole root, so the rest is pulled in through references. Its
        // sibling in the last stage is not reached: 8 stages give 15 nodes besides begin and end.
        benchmark::DoNotOptimize(graph.BuildFromDefinitions({defs.back()}, defs));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildDiamondGraph)->RangeMultiplier(4)->Range(8, 512)->Complexity(benchmark::oN);

// Loading and finishing one 1920x1080 image on a diamond graph.
void BM_LoadAndFinishImage(benchmark::State& state)
{
    const Defs defs = Diamonds(static_cast<int>(state.range(0)));
    VTDependencyGraphImp graph("diamonds");
    graph.BuildFromDefinitions({defs.back()}, defs);
    VTRef<VTMatrix> image(new VTMatrix(1080, 1920, CV_8UC1, 7, true));
    DataCacheManager* pool = VTDataManagerPool::GetInstance()->GetCacheManager();
    for (auto _ : state) {
        VTRef<VTTaskOutput> output;
        graph.LoadSourceImageToQueue(image.get(), output, 1000);
        const unsigned index = output->GetTargetRegion()->GetSourceImageObject()->GetLoadIndex();
        VTRef<SourceImagePhaseCache> cache = SourceImagePhaseCache::GetFromCachePool(&graph, index);
        // No region event was sent, so nothing is in flight and this one call runs the cascade
        // from begin through to end.
        graph.GetBeginNode()->CheckFinishStatus(cache.get());
        // Dropped before the pool is updated, so this handle does not keep the finished cache
        // alive.
        cache.reset();
        pool->UpdateCacheMap(&graph);
    }
}
BENCHMARK(BM_LoadAndFinishImage)->Arg(4)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
