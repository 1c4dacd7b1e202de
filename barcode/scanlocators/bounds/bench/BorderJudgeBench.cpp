// Judging one border of 256 samples (probe lines included) against reading
// the same probe lines with cv::LineIterator: the judgement should stay
// within three times the plain reading.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "scanlocators/bounds/BdAdjusterBase.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// A slightly turned dark square whose top side runs 256 pixels.
struct Scene {
    // The filled polygon and the zone share their corners, so edge 0 runs along the square's own
    // border pixels. Columns 100 to 355 make its 256 samples.
    Scene()
    {
        cv::Mat m(480, 480, CV_8UC1, cv::Scalar(0));
        const std::vector<cv::Point> corners = {{100, 100}, {355, 110}, {345, 365}, {90, 355}};
        cv::fillConvexPoly(m, corners, cv::Scalar(255));
        image = VTMatrix(m);
        const VTPoint_<int> v[4] = {{100, 100}, {355, 110}, {345, 365}, {90, 355}};
        zone = new KJQ_CodeArea(480, 480);
        zone->SetVertices(v);
        zone->formatContainer.locatedType = LBF_QR_CODE;
        bounds.reset(new AreaBoundsInfo(zone.get()));
    }

    VTMatrix image;
    // bounds is built from the raw zone pointer, so zone is declared first and outlives it:
    // members are destroyed in reverse order.
    VTRef<KJQ_CodeArea> zone;
    std::unique_ptr<AreaBoundsInfo> bounds;
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

void BM_JudgeBorderConf(benchmark::State& state)
{
    const Scene& scene = GetScene();
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(scene.bounds.get(), &scene.image));
    int probes = 0;
    for (auto _ : state) {
        // A new line for each judgement: a kept one would have its probe lines measured already
        // and skip the reading.
        BdProbeLineWithNeighbour line(scene.zone->GetEdge(0), scene.bounds->searchDirs[0], 2, &scene.image, 1);
        int score = 0;
        benchmark::DoNotOptimize(adjuster->JudgeBorderConf(line, 0, &score));
        probes = line.probeCount;
    }
    state.counters["probeLines"] = probes;
}
BENCHMARK(BM_JudgeBorderConf);

// The probe lines one judgement measures, read pixel by pixel with the
// content count and colour changes each.
void BM_ReadSameLinesWithLineIterator(benchmark::State& state)
{
    const Scene& scene = GetScene();
    VTRef<BdAdjusterBase> adjuster(new BdAdjusterBase(scene.bounds.get(), &scene.image));
    // One judgement up front shows which probe lines it measures; their end points become the work
    // list of the plain reading, so both benchmarks cover the same lines.
    BdProbeLineWithNeighbour judged(scene.zone->GetEdge(0), scene.bounds->searchDirs[0], 2, &scene.image, 1);
    adjuster->JudgeBorderConf(judged, 0, nullptr);
    std::vector<std::pair<cv::Point, cv::Point>> lines;
    for (int i = 0; i < judged.GetProbeOffsetCount(); ++i) {
        // Entries the judgement did not need stay unmeasured and are left out.
        if (!judged.AlreadyProbe(i))
            continue;
        const int* l = judged.ProbeLineInfo(i).line;
        lines.emplace_back(cv::Point(l[0], l[1]), cv::Point(l[2], l[3]));
    }
    const cv::Mat& m = scene.image.GetMat();
    for (auto _ : state) {
        int content = 0, changes = 0;
        for (const auto& line : lines) {
            cv::LineIterator it(m, line.first, line.second, 8);
            // -1 marks the line's first pixel, which has no predecessor to differ from. Pixels 0,
            // 255, 255, 0 give two changes.
            int previous = -1;
            for (int k = 0; k < it.count; ++k, ++it) {
                const int v = **it;
                content += v == 255;
                changes += previous >= 0 && v != previous;
                previous = v;
            }
        }
        // Without a use of the sums, the optimiser could drop the whole loop.
        benchmark::DoNotOptimize(content);
        benchmark::DoNotOptimize(changes);
    }
    state.counters["probeLines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_ReadSameLinesWithLineIterator);

}  // namespace
