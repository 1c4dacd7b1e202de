// Speed of the crop that turns a tilted zone upright, beside the OpenCV
// rotation and region copy it amounts to.
#include <cmath>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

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
    static const cv::Mat page = [] {
        cv::Mat m(1080, 1920, CV_8UC1);
        cv::RNG(11).fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(5, 5), 2);
        return m;
    }();
    return page;
}

// A kSide x kSide QR zone turned by kAngle about the page centre.
VTRef<KJQ_CodeArea> TiltedZone()
{
    const double c = std::cos(kAngle * CV_PI / 180), s = std::sin(kAngle * CV_PI / 180);
    const double half = kSide / 2.0;
    const double xs[4] = {-half, half, half, -half};
    const double ys[4] = {-half, -half, half, half};
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = VTPoint_<int>(static_cast<int>(std::lround(960 + xs[k] * c - ys[k] * s)),
                             static_cast<int>(std::lround(540 + xs[k] * s + ys[k] * c)));
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(1920, 1080);
    zone->SetVertices(v);
    zone->formatContainer.locatedType = LBF_QR_CODE;
    zone->angle = static_cast<int>(kAngle);
    zone->moduleSize = 8;
    return zone;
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
    const cv::Mat piece = page(box & cv::Rect(0, 0, page.cols, page.rows)).clone();
    const double c = std::fabs(std::cos(kAngle * CV_PI / 180)), s = std::fabs(std::sin(kAngle * CV_PI / 180));
    const cv::Size canvas(static_cast<int>(piece.cols * c + piece.rows * s + 0.5),
                          static_cast<int>(piece.rows * c + piece.cols * s + 0.5));
    cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(piece.cols * 0.5f, piece.rows * 0.5f), kAngle, 1.0);
    r.at<double>(0, 2) += (canvas.width - piece.cols) * 0.5;
    r.at<double>(1, 2) += (canvas.height - piece.rows) * 0.5;
    cv::Mat rotated;
    cv::warpAffine(piece, rotated, r, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    const cv::Rect keep((canvas.width - kSide) / 2, (canvas.height - kSide) / 2, kSide, kSide);
    const cv::Mat out = rotated(keep & cv::Rect(0, 0, canvas.width, canvas.height)).clone();
    benchmark::DoNotOptimize(out.data);
}

cv::Rect BoxOf(const KJQ_CodeArea& zone)
{
    const VTRect_<int> r(zone.GetVertices(), 4);
    return cv::Rect(r.x - 10, r.y - 10, r.width + 20, r.height + 20);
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
