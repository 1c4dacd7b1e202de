// Assembling the QR zones of a 1920x1080 page with six turned qrencode
// symbols from its classified contour image (classification not counted),
// against OpenCV's multi-QR detector on the same page. Goal: ratio at most
// 0.25.
#include <benchmark/benchmark.h>

#include <vector>

#include <opencv2/objdetect.hpp>

#include "QRSymbolsPage.h"
#include "localization/KJQQRContourLocator.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Makes the page once. The locator works on its binary image and OpenCV on its grey one, so both
// see the same symbols.
const qrpages::QRSymbolsPage& Page()
{
    static const qrpages::QRSymbolsPage page = qrpages::makeQRSymbolsPage(
        {{"bench version two", "-v 2 -l M", 6, {250, 250}, 10, 0},
         {"bench version five turned", "-v 5 -l M", 5, {750, 280}, 35, 0.05},
         {"bench version eight", "-v 8 -l Q", 4, {1300, 300}, 5, 0},
         {"bench version twelve at three", "-v 12 -l M", 3, {1650, 780}, 20, 0.04},
         {"bench version four", "-v 4 -l H", 5, {350, 780}, 45, 0},
         {"bench version ten", "-v 10 -l L", 4, {1000, 760}, 0, 0.08}},
        1920, 1080, 0.7);
    return page;
}

// Returns one shared contour image, classified on the first call. The formats are set before
// ClassifyContours, and the static flag keeps later calls from classifying again.
VTContourImg& Classified()
{
    static VTContourImg contours(MakeRef<VTMatrix>(Page().binary));
    static const bool classified = [] {
        contours.SetOptionBarcodeFormat(0x4000000ULL | 0x40000000ULL);
        contours.ClassifyContours();
        return true;
    }();
    (void)classified;
    return contours;
}

// The locator is made anew for each run, so its set-up counts as part of assembling the zones.
std::vector<VTRef<KJQ_CodeArea>> Locate(VTContourImg& contours)
{
    KJQQRContourLocator locator(&contours);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    locator.GetAssembledQRCodeArea(zones);
    return zones;
}

void BM_AssembleQRZones(benchmark::State& state)
{
    // Must come before the loop, because the first call makes the page and classifies it.
    VTContourImg& contours = Classified();
    std::size_t zones = 0;
    for (auto _ : state)
        zones = Locate(contours).size();
    // Count from the last iteration, to be read next to the time: the page holds six symbols.
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_AssembleQRZones)->Unit(benchmark::kMillisecond);

void BM_OpenCvDetectMultiQR(benchmark::State& state)
{
    const cv::QRCodeDetector detector;
    std::vector<cv::Point2f> corners;
    for (auto _ : state)
        detector.detectMulti(Page().grey, corners);
    // detectMulti returns four corners per symbol, so 24 points stand for 6 zones.
    state.counters["zones"] = static_cast<double>(corners.size() / 4);
}
BENCHMARK(BM_OpenCvDetectMultiQR)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 0.25.
void BM_AssembleQRZonesVsOpenCv(benchmark::State& state)
{
    VTContourImg& contours = Classified();
    const cv::QRCodeDetector detector;
    std::vector<cv::Point2f> corners;
    // Both lambdas reuse objects made above: the classified contours on one side, the detector and
    // its corner buffer on the other. Building them is therefore left out of the ratio.
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(Locate(contours)); },
        [&] { detector.detectMulti(Page().grey, corners); });
}
BENCHMARK(BM_AssembleQRZonesVsOpenCv)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
