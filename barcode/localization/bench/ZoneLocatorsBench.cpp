// Locating every 1D and PDF417 zone of a 1920x1080 page with 12 turned zint
// symbols from its classified contour image, against OpenCV's barcode
// detector on the same page. Goal: ratio at most 0.5.
#include <benchmark/benchmark.h>

#include <vector>

#include <opencv2/barcode.hpp>
#include <opencv2/imgproc.hpp>

#include "LinearZoneDriver.h"
#include "testsupport/BenchRatio.h"
#include "TurnedZintPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// One symbol to draw: the zint options and the text to encode. Both point to string literals, so
// nothing has to be freed.
struct Symbol {
    const char* options;
    const char* data;
};

const Symbol kSymbols[] = {
    {"-b 20 --notext --height=40", "LOC38-0123"},
    {"-b 13 --notext --height=50", "590123412345"},
    {"-b 3 --notext --height=40", "01234567"},
    {"-b 8 --notext --height=40", "LOC38"},
    {"-b 55 --cols=2", "Zone locators 0123456789"},
    {"-b 84", "MICRO 0123"},
};

// Draws the twelve cells once, on the first call, and shares the page between both detectors.
const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        cv::Mat p(1080, 1920, CV_8UC1, cv::Scalar(255));
        const double angles[] = {0, 30, 90, 150, 20, 120};
        for (int k = 0; k < 12; ++k) {
            const Symbol& symbol = kSymbols[k % 6];
            // Adding k / 6 shifts the angles on the second pass, so no symbol appears twice at the
            // same angle. Symbol 0 gets 0 degrees for k = 0 and, with (6 + 1) % 6 = 1, 30 degrees
            // for k = 6.
            const cv::Mat cell =
                locator_test::TurnedZintPage(symbol.options, symbol.data, 2, 480, 360, angles[(k + k / 6) % 6], false)
                    .page;
            // Four columns of 480 and three rows of 360 fill the page exactly; k = 7 lands at x =
            // 1440, y = 360. A cell that could not be made stays white.
            if (!cell.empty())
                cell.copyTo(p(cv::Rect((k % 4) * 480, (k / 4) * 360, 480, 360)));
        }
        return p;
    }();
    return page;
}

// The page's contour image, classified once.
VTContourImg& Classified()
{
    static VTContourImg contours(MakeRef<VTMatrix>(symboltools::binarize(Page())));
    static const bool classified = [] {
        contours.SetOptionBarcodeFormat(0x3007FFULL | 0x2000000ULL | 0x80000ULL);
        contours.ClassifyContours();
        return true;
    }();
    (void)classified;
    return contours;
}

void BM_LocateZones(benchmark::State& state)
{
    // Fetched outside the loop, so that classification is not timed.
    VTContourImg& contours = Classified();
    std::size_t zones = 0;
    for (auto _ : state)
        zones = locator_test::LocateLinearZones(contours).size();
    // Zones of the last iteration; the page has room for twelve symbols.
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_LocateZones)->Unit(benchmark::kMillisecond);

void BM_OpenCvDetect(benchmark::State& state)
{
    const cv::barcode::BarcodeDetector detector;
    std::vector<cv::Point2f> corners;
    for (auto _ : state)
        detector.detect(Page(), corners);
    // The detector gives four corners per symbol, so 48 points mean 12 zones.
    state.counters["zones"] = static_cast<double>(corners.size() / 4);
}
BENCHMARK(BM_OpenCvDetect)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 0.5.
void BM_LocateZonesVsOpenCv(benchmark::State& state)
{
    VTContourImg& contours = Classified();
    const cv::barcode::BarcodeDetector detector;
    std::vector<cv::Point2f> corners;
    // Compares locating alone: the contours are classified before either side is measured.
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(locator_test::LocateLinearZones(contours)); },
        [&] { detector.detect(Page(), corners); });
}
BENCHMARK(BM_LocateZonesVsOpenCv)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
