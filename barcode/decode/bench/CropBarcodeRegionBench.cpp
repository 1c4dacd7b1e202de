// Speed of the crop that turns a tilted zone upright, beside the OpenCV
// rotation and region copy it amounts to.
#include <cmath>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchZones.h"
#include "decode/BarcodeImageProcess.h"
#include "falvex/VTTransform.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using testsupport::ReportRatio;

namespace {

constexpr double kAngle = 30.0;
constexpr int kSide = 600;

const cv::Mat& Page()
{
    return benchzones::Page();
}

VTRef<KJQ_CodeArea> TiltedZone()
{
    return benchzones::TiltedZone(kAngle, kSide, 8);
}

void CropOurs(const VTMatrix& page, KJQ_CodeArea& zone)
{
    VTMatrix out;
    VTRef<VTMatrix> m = VTTransform::GetIdentityMatrix();
    BarcodeImageProcess::CropBarcodeRegion(&page, zone, 1, &out, -1, 255, m.get(), nullptr, 1, true);
    benchmark::DoNotOptimize(out.GetMat().data);
}

// The zone's bounding box with the same margin, rotated about its centre
// into a canvas that holds it, and the box's upright part copied out.
void CropOpenCv(const cv::Mat& page, const cv::Rect& box)
{
    const cv::Mat rotated = benchzones::TurnedPiece(page, box, kAngle, 255);
    const cv::Size canvas = rotated.size();
    const cv::Rect keep((canvas.width - kSide) / 2, (canvas.height - kSide) / 2, kSide, kSide);
    const cv::Mat out = rotated(keep & cv::Rect(0, 0, canvas.width, canvas.height)).clone();
    benchmark::DoNotOptimize(out.data);
}

cv::Rect BoxOf(const KJQ_CodeArea& zone)
{
    return benchzones::BoxOf(zone);
}

void BM_CropBarcodeRegionTurned(benchmark::State& state)
{
    const VTMatrix page(Page());
    VTRef<KJQ_CodeArea> zone = TiltedZone();
    for (auto _ : state)
        CropOurs(page, *zone);
}
BENCHMARK(BM_CropBarcodeRegionTurned)->Unit(benchmark::kMillisecond);

void BM_OpenCvRotateAndCopy(benchmark::State& state)
{
    const cv::Rect box = BoxOf(*TiltedZone());
    for (auto _ : state)
        CropOpenCv(Page(), box);
}
BENCHMARK(BM_OpenCvRotateAndCopy)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 1.5.
void BM_CropBarcodeRegionVsOpenCv(benchmark::State& state)
{
    const VTMatrix page(Page());
    VTRef<KJQ_CodeArea> zone = TiltedZone();
    const cv::Rect box = BoxOf(*zone);
    ReportRatio(
        state, [&] { CropOurs(page, *zone); }, [&] { CropOpenCv(Page(), box); });
}
BENCHMARK(BM_CropBarcodeRegionVsOpenCv)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
