// Measuring the probe lines beside a border line over dense modules (a run
// of two to three pixels on average) against reading the same pixels with
// cv::LineIterator and only counting content: the measurement, runs, halves
// and thirds included, should stay within twice the plain reading.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "scanlocators/bounds/BdProbeLineWithNeighbour.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kSize = 600;
constexpr int kPitch = 3;
constexpr int kLines = 64;

// Random square modules over the whole image, content 255.
struct Scene {
    Scene()
    {
        cv::Mat m(kSize, kSize, CV_8UC1, cv::Scalar(0));
        cv::RNG rng(29);
        for (int y = 0; y < kSize; y += kPitch)
            for (int x = 0; x < kSize; x += kPitch)
                if (rng.uniform(0, 2) == 1)
                    cv::rectangle(m, cv::Rect(x, y, kPitch, kPitch), cv::Scalar(255), cv::FILLED);
        binary = m;
        image = VTMatrix(m);
    }

    cv::Mat binary;
    VTMatrix image;
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

// Slightly slanted lines of 241 pixels, short enough to be read pixel by
// pixel: rows (arg 0) or columns (arg 1).
struct Line {
    VTPoint_<int> p1, p2;
    SearchDirection direction;
};

Line LineAt(int k, bool columns)
{
    const int a = 60 + 7 * k;
    const int slant = k % 9 - 4;
    if (columns)
        return {{a, 100}, {a + slant, 340}, SD_RIGHT};
    return {{100, a}, {340, a + slant}, SD_DOWN};
}

void BM_MeasureProbeLines(benchmark::State& state)
{
    const Scene& scene = GetScene();
    const bool columns = state.range(0) != 0;
    BdProbeLineWithNeighbour line;
    long pixels = 0;
    for (auto _ : state) {
        for (int k = 0; k < kLines; ++k) {
            const Line l = LineAt(k, columns);
            line.Reset(l.p1, l.p2, l.direction, 2, &scene.image, 1);
            line.ProbeNeighbour3Lines();
            line.ProbeCustomPos(3);
            benchmark::DoNotOptimize(line.ProbeLineInfo(0).segmentCount);
            pixels += line.probedPixelTotal;
        }
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_MeasureProbeLines)->Arg(0)->Arg(1);

// The same moved lines read with cv::LineIterator, counting content only.
void BM_ReadProbeLinesWithLineIterator(benchmark::State& state)
{
    const Scene& scene = GetScene();
    const bool columns = state.range(0) != 0;
    const int shifts[4] = {-1, 1, 2, 3};
    long pixels = 0;
    for (auto _ : state) {
        for (int k = 0; k < kLines; ++k) {
            const Line l = LineAt(k, columns);
            for (const int s : shifts) {
                const cv::Point d(columns ? s : 0, columns ? 0 : s);
                cv::LineIterator it(scene.binary, cv::Point(l.p1.x, l.p1.y) + d, cv::Point(l.p2.x, l.p2.y) + d, 8);
                int content = 0;
                for (int i = 0; i < it.count; ++i, ++it)
                    content += **it == 255;
                benchmark::DoNotOptimize(content);
                pixels += it.count;
            }
        }
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_ReadProbeLinesWithLineIterator)->Arg(0)->Arg(1);

}  // namespace
