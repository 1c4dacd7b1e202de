// Moving one side of a 400x400 px QR-like code from 10 px outside onto the
// code against one 31x31 mean adaptive threshold of the same crop: the
// search should cost no more than that threshold.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "scanlocators/bounds/SmallStepBoundAdjuster.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// The three constants add up to the image size: 37 * 10 + 2 * 15 = 400.
constexpr int kModules = 37;
constexpr int kPitch = 10;
constexpr int kMargin = 15;

// Draws a finder pattern with its top left module at (mx, my): a full 7-module square, an empty
// 5-module one and a full 3-module one. Each covers part of the one before, so the order matters.
void drawFinder(cv::Mat& m, int mx, int my)
{
    const cv::Point o(kMargin + mx * kPitch, kMargin + my * kPitch);
    cv::rectangle(m, cv::Rect(o.x, o.y, 7 * kPitch, 7 * kPitch), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(o.x + kPitch, o.y + kPitch, 5 * kPitch, 5 * kPitch), cv::Scalar(0), cv::FILLED);
    cv::rectangle(m, cv::Rect(o.x + 2 * kPitch, o.y + 2 * kPitch, 3 * kPitch, 3 * kPitch), cv::Scalar(255),
                  cv::FILLED);
}

// Random modules with three finder patterns, content 255.
struct Scene {
    Scene()
    {
        binary = cv::Mat(400, 400, CV_8UC1, cv::Scalar(0));
        // The fixed seed gives the same modules on every run, so timings compare.
        cv::RNG rng(48);
        for (int y = 0; y < kModules; ++y)
            for (int x = 0; x < kModules; ++x)
                if (rng.uniform(0, 2) == 1)
                    cv::rectangle(binary, cv::Rect(kMargin + x * kPitch, kMargin + y * kPitch, kPitch, kPitch),
                                  cv::Scalar(255), cv::FILLED);
        // Clears 8 by 8 modules at the top left, one more than the finder needs, which leaves an
        // empty strip beside it. The other two finders are drawn straight over random modules.
        for (int i = 0; i < 8; ++i) {
            cv::rectangle(binary, cv::Rect(kMargin, kMargin + i * kPitch, 8 * kPitch, kPitch), cv::Scalar(0),
                          cv::FILLED);
        }
        drawFinder(binary, 0, 0);
        drawFinder(binary, kModules - 7, 0);
        drawFinder(binary, 0, kModules - 7);
        // Inverted to dark content on light, which THRESH_BINARY_INV turns back into content 255.
        grey = 255 - binary;
        image = VTMatrix(binary);
    }

    cv::Mat binary;
    cv::Mat grey;
    VTMatrix image;
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

void BM_SmallStepFromTenOutside(benchmark::State& state)
{
    const Scene& scene = GetScene();
    const int lo = kMargin;
    // Last content pixel, not one past it: 15 + 370 - 1 = 384.
    const int hi = kMargin + kModules * kPitch - 1;
    const VTPoint_<int> v[4] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    for (auto _ : state) {
        // Rebuilt each round so that no side state or measured line carries over from the previous
        // search.
        VTRef<KJQ_CodeArea> zone(new KJQ_CodeArea(400, 400));
        zone->SetVertices(v);
        zone->formatContainer.locatedType = LBF_QR_CODE;
        zone->moduleSize = static_cast<float>(kPitch);
        AreaBoundsInfo bounds(zone.get());
        VTRef<SmallStepBoundAdjuster> adjuster(new SmallStepBoundAdjuster(&bounds, &scene.image));
        // Edge 0 lies at y = 15 and the line starts 10 pixels off it, one module's width.
        VT_LineSegmentEnhanced line = zone->GetEdge(0);
        line.TranslateBasedOnDirection(LSTD_LEFT_NORMAL, 10);
        benchmark::DoNotOptimize(adjuster->AdjustTargetBoundSmallStep(line, 0, 2, -1, -1, 4));
    }
}
BENCHMARK(BM_SmallStepFromTenOutside);

void BM_AdaptiveThreshold31(benchmark::State& state)
{
    const Scene& scene = GetScene();
    cv::Mat out;
    for (auto _ : state) {
        cv::adaptiveThreshold(scene.grey, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 10);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_AdaptiveThreshold31);

}  // namespace
