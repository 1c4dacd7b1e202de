// Speed of preparing one zone for its decode attempts (crop turned upright,
// scale-up, every deblur mode's image), beside the OpenCV calls it amounts to.
#include <cmath>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchZones.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using testsupport::ReportRatio;

namespace {

constexpr double kAngle = 12.0;
constexpr int kSide = 240;
// Pixels per module; the OpenCV side derives its scale-up from it, 4 / 3, which brings a module to
// 4 pixels.
constexpr float kModule = 3.0f;

const cv::Mat& Page()
{
    return benchzones::Page();
}

VTRef<KJQ_CodeArea> TiltedZone()
{
    return benchzones::TiltedZone(kAngle, kSide, kModule);
}

// Runs the steps in the order they depend on each other: the upright crop feeds the scale-up, and
// the resulting grey image feeds every later image.
void PrepareOurs(VTRef<VTMatrix>& page, const KJQ_CodeArea& located)
{
    // The steps get their own copy of the zone, so each iteration starts from the same located
    // corners, angle and module size.
    VTRef<KJQ_CodeArea> zone = located.Clone();
    VTRef<VTMatrix> std, scaled, m = VTTransform::GetIdentityMatrix();
    CodeAreaDecodeUnit::ReCropStdImg(zone, page, std, m);
    float ratio = 1;
    CodeAreaDecodeUnit::ScaleUpImage(VTLX_ScaleUpModeStruct(), std, scaled, m, DM_DIRECT_BINARIZATION, zone, ratio);
    // scaled may still be null after the scale-up step; the upright crop then serves as the grey
    // image.
    VTRef<VTMatrix> grey = scaled ? scaled : std;
    VTRef<VTMatrix> eq, smooth, morph, sharp, both, deblur, bin;
    KJQBarcodeDecoder::CalEqualizedGrayImg(zone.get(), zone, grey, eq, ratio, m);
    KJQBarcodeDecoder::CalSmoothedImg(zone.get(), grey, smooth, true);
    // The morphing reads a binary image; a fixed threshold keeps the
    // comparison to the same OpenCV call.
    bin = VT_ImageProcess::BinarizeImageByThresholdValue(grey.get(), 128, -1);
    if (bin)
        bin->SetBinaryImage(true);
    KJQBarcodeDecoder::CalMorphImg(zone.get(), bin, morph);
    KJQBarcodeDecoder::CalSharppenGrayImg(zone.get(), grey, sharp);
    KJQBarcodeDecoder::CalSharppenSmoothGrayImg(zone.get(), grey, both);
    // The deblur step gets a fresh identity matrix, apart from m, which the crop, scale-up and
    // equalisation share.
    VTRef<VTMatrix> dm = VTTransform::GetIdentityMatrix();
    KJQBarcodeDecoder::PrepareDeblurGrayImg(zone.get(), grey, deblur, dm);
    benchmark::DoNotOptimize(deblur.get());
}

// Mirrors PrepareOurs step by step with plain OpenCV calls; a step added to or dropped from one
// side must be matched here, or the ratio compares different work.
void PrepareOpenCv(const cv::Mat& page, const cv::Rect& box)
{
    const cv::Mat rotated = benchzones::TurnedPiece(page, box, kAngle, 0);
    const cv::Size canvas = rotated.size();
    cv::Mat scaled, eq, smooth, bin, morph, sharp, both, deblur;
    // The turned box stays centred in its canvas, so a centred square of 240 + 20 = 260 pixels is
    // the upright zone with a margin of 10 on each side.
    const cv::Mat crop = rotated(cv::Rect((canvas.width - kSide - 20) / 2, (canvas.height - kSide - 20) / 2,
                                          kSide + 20, kSide + 20))
                             .clone();
    // The factor 4 / 3 turns the 260-pixel crop into one of 347 pixels.
    cv::resize(crop, scaled, cv::Size(), 4 / kModule, 4 / kModule, cv::INTER_LINEAR);
    cv::equalizeHist(scaled, eq);
    cv::GaussianBlur(scaled, smooth, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    // Inverted, so that greys up to 128 become 255 and the dilation below thickens the dark
    // modules, not the light ones.
    cv::threshold(scaled, bin, 128, 255, cv::THRESH_BINARY_INV);
    cv::dilate(bin, morph, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    // Eight weights of -1 and a centre of 9 add up to 1, so flat areas keep their grey while edges
    // are steepened.
    cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-1));
    kernel.at<float>(1, 1) = 9;
    cv::filter2D(scaled, sharp, -1, kernel);
    cv::filter2D(scaled, both, -1, kernel);
    cv::GaussianBlur(both, both, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    // 320 is the zone side after scaling, 240 * 4 / 3. The corner pairs amount to a plain shift by
    // 10, but the full perspective warp is still run, as its cost is what counts here.
    const cv::Point2f from[4] = {{10, 10}, {330, 10}, {330, 330}, {10, 330}};
    const cv::Point2f to[4] = {{0, 0}, {320, 0}, {320, 320}, {0, 320}};
    cv::warpPerspective(scaled, deblur, cv::getPerspectiveTransform(from, to), cv::Size(320, 320));
    benchmark::DoNotOptimize(deblur.data);
}

cv::Rect BoxOf(const KJQ_CodeArea& zone)
{
    return benchzones::BoxOf(zone);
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
    // The box is worked out before the loop, so the timing covers image work only.
    const cv::Rect box = BoxOf(*TiltedZone());
    for (auto _ : state)
        PrepareOpenCv(Page(), box);
}
BENCHMARK(BM_PrepareZoneOpenCv)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 2.
void BM_PrepareZoneVsOpenCv(benchmark::State& state)
{
    // Page, zone and box are set up once and shared by both lambdas, which leaves only the two
    // preparations inside them.
    VTRef<VTMatrix> page = MakeRef<VTMatrix>(Page());
    VTRef<KJQ_CodeArea> zone = TiltedZone();
    const cv::Rect box = BoxOf(*zone);
    ReportRatio(
        state, [&] { PrepareOurs(page, *zone); }, [&] { PrepareOpenCv(Page(), box); });
}
BENCHMARK(BM_PrepareZoneVsOpenCv)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
