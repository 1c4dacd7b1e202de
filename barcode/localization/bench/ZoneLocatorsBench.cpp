// Locating every 1D and PDF417 zone of a 1920x1080 page with 12 turned zint
// symbols from its classified contour image, against OpenCV's barcode
// detector on the same page. Goal: ratio at most 0.5.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <opencv2/barcode.hpp>
#include <opencv2/imgproc.hpp>

#include "LinearZoneDriver.h"
#include "testsupport/BenchRatio.h"
#include "testsupport/SymbolPage.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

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

// One symbol turned by degrees in the middle of a 480x360 cell.
cv::Mat Cell(const Symbol& symbol, double degrees)
{
    symboltools::SymbolPageRequest request;
    request.tool = "zint";
    request.options = symbol.options;
    request.data = symbol.data;
    request.moduleSize = 2;
    request.pageWidth = 480;
    request.pageHeight = 360;
    const symboltools::SymbolPage plain = symboltools::makeSymbolPage(request);
    if (plain.page.empty())
        return cv::Mat(360, 480, CV_8UC1, cv::Scalar(255));
    const float w = static_cast<float>(plain.inkSize.width), h = static_cast<float>(plain.inkSize.height);
    request.left = static_cast<int>(240 - w / 2);
    request.top = static_cast<int>(180 - h / 2);
    const cv::Point2f centre(240, 180);
    const cv::Point2f box[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double a = degrees * M_PI / 180.0;
    for (int i = 0; i < 4; ++i)
        request.targets[i] = centre + cv::Point2f(static_cast<float>(box[i].x * std::cos(a) - box[i].y * std::sin(a)),
                                                  static_cast<float>(box[i].x * std::sin(a) + box[i].y * std::cos(a)));
    request.distort = true;
    request.noise = 0.3;
    return symboltools::makeSymbolPage(request).page;
}

const cv::Mat& Page()
{
    static const cv::Mat page = [] {
        cv::Mat p(1080, 1920, CV_8UC1, cv::Scalar(255));
        const double angles[] = {0, 30, 90, 150, 20, 120};
        for (int k = 0; k < 12; ++k) {
            const cv::Mat cell = Cell(kSymbols[k % 6], angles[(k + k / 6) % 6]);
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
    VTContourImg& contours = Classified();
    std::size_t zones = 0;
    for (auto _ : state)
        zones = locator_test::LocateLinearZones(contours).size();
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_LocateZones)->Unit(benchmark::kMillisecond);

void BM_OpenCvDetect(benchmark::State& state)
{
    const cv::barcode::BarcodeDetector detector;
    std::vector<cv::Point2f> corners;
    for (auto _ : state)
        detector.detect(Page(), corners);
    state.counters["zones"] = static_cast<double>(corners.size() / 4);
}
BENCHMARK(BM_OpenCvDetect)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 0.5.
void BM_LocateZonesVsOpenCv(benchmark::State& state)
{
    VTContourImg& contours = Classified();
    const cv::barcode::BarcodeDetector detector;
    std::vector<cv::Point2f> corners;
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(locator_test::LocateLinearZones(contours)); },
        [&] { detector.detect(Page(), corners); });
}
BENCHMARK(BM_LocateZonesVsOpenCv)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
