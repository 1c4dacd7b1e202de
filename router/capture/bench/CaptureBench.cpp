// Images through the router with stub tasks: the router's own cost per image
// (a task that does nothing, units inline) and the throughput of 1 ms tasks
// on 1, 2, 4 and 8 workers.
#include <string>

#include <benchmark/benchmark.h>

#include "testsupport/CaptureFixtures.h"
#include "tests/CaptureTemplates.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace routertest;

constexpr int kImages = 200;

// The benchmarks pick these templates by name. The overhead template has MaxParallelTasks 0, so
// its task runs without the worker pool; w1 to w8 differ in the number of workers alone.
const char kBenchTemplates[] = R"({
    "LumivexTemplates": [
        {"Name": "overhead", "ImageROIProcessingNameArray": ["f"], "MaxParallelTasks": 0},
        {"Name": "w1", "ImageROIProcessingNameArray": ["n"], "MaxParallelTasks": 1},
        {"Name": "w2", "ImageROIProcessingNameArray": ["n"], "MaxParallelTasks": 2},
        {"Name": "w4", "ImageROIProcessingNameArray": ["n"], "MaxParallelTasks": 4},
        {"Name": "w8", "ImageROIProcessingNameArray": ["n"], "MaxParallelTasks": 8}],
    "TargetROIDefOptions": [
        {"Name": "f", "TaskSettingNameArray": ["found"]},
        {"Name": "n", "TaskSettingNameArray": ["nap"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "found"}, {"Name": "nap"}]
})";

void CaptureImages(benchmark::State& state, const char* templateName)
{
    // A function-local static, so the modules are chosen once per process, however many benchmarks
    // run.
    static const bool chosen = capturetest::ChooseModules();
    if (!chosen) {
        state.SkipWithError("the stub modules cannot be chosen");
        return;
    }
    CLumivexRouter router;
    if (router.InitSettings(kBenchTemplates) != 0) {
        state.SkipWithError("templates refused");
        return;
    }
    RecordingReceiver receiver;
    router.AddResultReceiver(&receiver);
    FinishingStateListener finisher(router);
    router.AddImageSourceStateListener(&finisher);
    int delivered = 0;
    for (auto _ : state) {
        ScriptedSource source(kImages);
        router.SetInput(&source);
        // Waits for the capture to end, so source can be destroyed at the end of the iteration and
        // the count read below is final.
        if (router.StartCapturing(templateName, true) != 0) {
            state.SkipWithError("capture refused");
            return;
        }
        delivered = receiver.results.Get();
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    // An inverted rate gives seconds per image: 200 images in 0.1 s show as 0.0005.
    state.counters["per_image"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kImages),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The receiver lives across iterations and its count adds up, so 5 iterations must give 1000.
    if (delivered != static_cast<int>(state.iterations()) * kImages)
        state.SkipWithError("images lost");
}

void BM_RouterOverheadPerImage(benchmark::State& state)
{
    CaptureImages(state, "overhead");
}
// Real time is measured because the capture runs on a thread other than the benchmark's, whose CPU
// time would leave that work out.
BENCHMARK(BM_RouterOverheadPerImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneMillisecondTasksOnWorkers(benchmark::State& state)
{
    // An argument of 4 selects template w4, so each Arg below needs a template of that name.
    const std::string name = "w" + std::to_string(state.range(0));
    CaptureImages(state, name.c_str());
}
BENCHMARK(BM_OneMillisecondTasksOnWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
