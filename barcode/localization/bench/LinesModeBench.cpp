// The lines localization mode on a 1920x1080 page with three qrencode and
// three zint Code 128 symbols, from its contour image with the lines already
// extracted, against OpenCV's multi-QR detector plus its barcode detector on
// the same page. Goal: ratio at most 0.5.
#include <benchmark/benchmark.h>

#include <vector>

#include <opencv2/barcode.hpp>
#include <opencv2/objdetect.hpp>

#include "QRSymbolsPage.h"
#include "TurnedZintPage.h"
#include "falvex/BarcodeFormats.h"
#include "localization/KJQBarcodeZoneLineLocator.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

// Used for both the extraction and the assembly, so the two must be given the same formats.
constexpr std::uint64_t kFormats = BF_QR_CODE | BF_CODE_128;

// Builds the page once and shares it between the lines mode and OpenCV. If the QR page cannot be
// made, a white page takes its place, and the benchmarks still run with fewer symbols.
const cv::Mat& Grey()
{
    static const cv::Mat page = [] {
        qrpages::QRSymbolsPage qr = qrpages::makeQRSymbolsPage({{"lines bench two", "-v 2 -l M", 6, {260, 280}, 10, 0},
                                                                {"lines bench five", "-v 5 -l M", 5, {960, 280}, 25, 0},
                                                                {"lines bench three", "-v 3 -l Q", 5, {1640, 280}, 0, 0}},
                                                               1920, 1080, 0.6);
        cv::Mat p = qr.grey.empty() ? cv::Mat(1080, 1920, CV_8UC1, cv::Scalar(255)) : qr.grey;
        const double angles[] = {0, 15, 30};
        for (int k = 0; k < 3; ++k) {
            const cv::Mat cell =
                locator_test::TurnedZintPage("-b 20 --notext --height=40", "LINES-128", 2, 560, 400, angles[k], false)
                    .page;
            // The cells start at x = 80, 680 and 1280 and end at 1840 at most, on rows 620 to
            // 1019, so they fit the page below the QR symbols. A cell that could not be made
            // leaves its place as it was.
            if (!cell.empty())
                cell.copyTo(p(cv::Rect(80 + k * 600, 620, 560, 400)));
        }
        return p;
    }();
    return page;
}

// Returns one shared contour image. The static flag makes the extraction run once, on the first
// call, with the formats set before it. Callers fetch the image before their timed loop to keep
// that cost out.
VTContourImg& Extracted()
{
    static VTContourImg contours(MakeRef<VTMatrix>(symboltools::binarize(Grey())));
    static const bool extracted = [] {
        contours.SetOptionBarcodeFormat(kFormats);
        contours.ExtractContourLineSet(true, -1, LEM_GENERAL, nullptr, nullptr, 1);
        return true;
    }();
    (void)extracted;
    return contours;
}

// Makes a new locator for each run, so its construction is part of the measured time, while the
// contour image is reused.
std::vector<VTRef<KJQ_CodeArea>> Locate(VTContourImg& contours)
{
    std::vector<VTRef<KJQ_CodeArea>> zones;
    KJQBarcodeZoneLineLocator locator(&contours);
    locator.IterateLinesToAssembleCode(zones, kFormats, false);
    return zones;
}

// Runs both OpenCV detectors because the lines mode covers both symbol kinds in one pass. The
// calls only locate symbols and do not decode them.
void OpenCvDetect(const cv::QRCodeDetector& qr, const cv::barcode::BarcodeDetector& linear)
{
    std::vector<cv::Point2f> qrCorners, linearCorners;
    qr.detectMulti(Grey(), qrCorners);
    linear.detect(Grey(), linearCorners);
}

void BM_LinesMode(benchmark::State& state)
{
    VTContourImg& contours = Extracted();
    std::size_t zones = 0;
    for (auto _ : state)
        zones = Locate(contours).size();
    // Holds the count of the last iteration. The page is laid out for six symbols, so a much lower
    // count means the time is not comparable.
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_LinesMode)->Unit(benchmark::kMillisecond);

void BM_OpenCvQRAndBarcodeDetect(benchmark::State& state)
{
    const cv::QRCodeDetector qr;
    const cv::barcode::BarcodeDetector linear;
    for (auto _ : state)
        OpenCvDetect(qr, linear);
}
BENCHMARK(BM_OpenCvQRAndBarcodeDetect)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 0.5.
void BM_LinesModeVsOpenCv(benchmark::State& state)
{
    // Fetched before measuring, so that the extraction does not land in the first timed run.
    VTContourImg& contours = Extracted();
    const cv::QRCodeDetector qr;
    const cv::barcode::BarcodeDetector linear;
    // Both sides run on the same page, the lines mode first and OpenCV second.
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(Locate(contours)); }, [&] { OpenCvDetect(qr, linear); });
}
BENCHMARK(BM_LinesModeVsOpenCv)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
