// Speed of preparing one zone for its decode attempts (crop turned upright,
// scale-up, every deblur mode's image), beside the OpenCV calls it amounts to.
#include <cmath>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/VTTransform.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using testsupport::ReportRatio;

namespace {

constexpr double kAngle = 12.0;
constexpr int kSide = 240;
constexpr float kModule = 3.0f;

const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        cv::Mat m(1080, 1920, CV_8UC1);
        cv::RNG(58).fill(m, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(m, m, cv::Size(5, 5), 2);
        return m;
    }();
    return page;
}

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
    zone->moduleSize = kModule;
    return zone;
}

void PrepareOurs(VTRef<VTMatrix>& page, const KJQ_CodeArea& located)
{
    VTRef<KJQ_CodeArea> zone = located.Clone();
    VTRef<VTMatrix> std, scaled, m = VTTransform::GetIdentityMatrix();
    CodeAreaDecodeUnit::ReCropStdImg(zone, page, std, m);
    float ratio = 1;
    CodeAreaDecodeUnit::ScaleUpImage(VTLX_ScaleUpModeStruct(), std, scaled, m, DM_DIRECT_BINARIZATION, zone, ratio);
    VTRef<VTMatrix> grey = scaled ? scaled : std;
    VTRef<VTMatrix> eq, smooth, morph, sharp, both, deblur, bin;
    KJQBarcodeDecoder::CalEqualizedGrayImg(zone.get(), zone, grey, eq, ratio, m);
    KJQBarcodeDecoder::CalSmoothedImg(zone.get(), grey, smooth, true);
    KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(grey, bin, 8);
    KJQBarcodeDecoder::CalMorphImg(zone.get(), bin, morph);
    KJQBarcodeDecoder::CalSharppenGrayImg(zone.get(), grey, sharp);
    KJQBarcodeDecoder::CalSharppenSmoothGrayImg(zone.get(), grey, both);
    VTRef<VTMatrix> dm = VTTransform::GetIdentityMatrix();
    KJQBarcodeDecoder::PrepareDeblurGrayImg(zone.get(), grey, deblur, dm);
    benchmark::DoNotOptimize(deblur.get());
}

void PrepareOpenCv(const cv::Mat& page, const cv::Rect& box)
{
    const cv::Mat piece = page(box & cv::Rect(0, 0, page.cols, page.rows)).clone();
    const double c = std::fabs(std::cos(kAngle * CV_PI / 180)), s = std::fabs(std::sin(kAngle * CV_PI / 180));
    const cv::Size canvas(static_cast<int>(piece.cols * c + piece.rows * s + 0.5),
                          static_cast<int>(piece.rows * c + piece.cols * s + 0.5));
    cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(piece.cols * 0.5f, piece.rows * 0.5f), kAngle, 1.0);
    r.at<double>(0, 2) += (canvas.width - piece.cols) * 0.5;
    r.at<double>(1, 2) += (canvas.height - piece.rows) * 0.5;
    cv::Mat rotated, scaled, eq, smooth, bin, morph, sharp, both, deblur;
    cv::warpAffine(piece, rotated, r, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat crop = rotated(cv::Rect((canvas.width - kSide - 20) / 2, (canvas.height - kSide - 20) / 2,
                                          kSide + 20, kSide + 20))
                             .clone();
    cv::resize(crop, scaled, cv::Size(), 4 / kModule, 4 / kModule, cv::INTER_LINEAR);
    cv::equalizeHist(scaled, eq);
    cv::GaussianBlur(scaled, smooth, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    cv::adaptiveThreshold(scaled, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 9, 0);
    cv::dilate(bin, morph, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-1));
    kernel.at<float>(1, 1) = 9;
    cv::filter2D(scaled, sharp, -1, kernel);
    cv::filter2D(scaled, both, -1, kernel);
    cv::GaussianBlur(both, both, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    const cv::Point2f from[4] = {{10, 10}, {330, 10}, {330, 330}, {10, 330}};
    const cv::Point2f to[4] = {{0, 0}, {320, 0}, {320, 320}, {0, 320}};
    cv::warpPerspective(scaled, deblur, cv::getPerspectiveTransform(from, to), cv::Size(320, 320));
    benchmark::DoNotOptimize(deblur.data);
}

cv::Rect BoxOf(const KJQ_CodeArea& zone)
{
    const VTRect_<int> r(zone.GetVertices(), 4);
    return cv::Rect(r.x - 10, r.y - 10, r.width + 20, r.height + 20);
}

void BM_PrepareZone(benchmark::State& state)
{
    VTRef<VTMatrix> page = MakeRef<VTMatrix>(Page());
    VTRef<KJQ_CodeArea> zone = TiltedZone();
    for (auto _ : state)
        PrepareOurs(page, *zone);
}
BENCHMARK(BM_PrepareZone)->Unit(benchmark::kMillisecond);

void BM_PrepareZoneOpenCv(benchmark::State& state)
{
    const cv::Rect box = BoxOf(*TiltedZone());
    for (auto _ : state)
        PrepareOpenCv(Page(), box);
}
BENCHMARK(BM_PrepareZoneOpenCv)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 2.
void BM_PrepareZoneVsOpenCv(benchmark::State& state)
{
    VTRef<VTMatrix> page = MakeRef<VTMatrix>(Page());
    VTRef<KJQ_CodeArea> zone = TiltedZone();
    const cv::Rect box = BoxOf(*zone);
    ReportRatio(
        state, [&] { PrepareOurs(page, *zone); }, [&] { PrepareOpenCv(Page(), box); });
}
BENCHMARK(BM_PrepareZoneVsOpenCv)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
