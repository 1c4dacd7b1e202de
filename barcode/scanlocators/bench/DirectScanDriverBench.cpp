// The direct-scan driver's row scanning against whole-page OpenCV passes:
// both passes over the sheet of eight symbols (62 rows, verifiers included)
// should cost at most one 31x31 adaptive threshold of the sheet, and the 31
// rows of a 1920x1080 text page without codes at most one global threshold
// of it.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "../tests/DirectScanSheet.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const directscantest::Sheet& TheSheet()
{
    static const directscantest::Sheet sheet = directscantest::MakeSheet();
    return sheet;
}

void BM_DirectScanSheetBothPasses(benchmark::State& state)
{
    const directscantest::Sheet& sheet = TheSheet();
    if (sheet.grey.empty()) {
        state.SkipWithError("a symbol generator or convert failed");
        return;
    }
    // The binary images of both passes are the localisation section's.
    const directscantest::SheetPasses passes = directscantest::PreparePasses(sheet);
    size_t zones = 0;
    for (auto _ : state) {
        const std::vector<directscantest::FoundZone> found = directscantest::ScanSheet(sheet, passes);
        zones = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["zones"] = static_cast<double>(zones);
}
BENCHMARK(BM_DirectScanSheetBothPasses)->Unit(benchmark::kMillisecond);

void BM_AdaptiveThresholdOfSheet(benchmark::State& state)
{
    const directscantest::Sheet& sheet = TheSheet();
    if (sheet.grey.empty()) {
        state.SkipWithError("a symbol generator or convert failed");
        return;
    }
    cv::Mat out;
    for (auto _ : state) {
        cv::adaptiveThreshold(sheet.grey, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 10);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_AdaptiveThresholdOfSheet)->Unit(benchmark::kMillisecond);

// A 1920x1080 page of text lines (a Debian font by ImageMagick), no code.
const cv::Mat& CodelessPage()
{
    static const cv::Mat page = [] {
        const std::string dir = symboltools::makeTempDir(std::string(), "text");
        std::string lines;
        for (int i = 0; i < 30; ++i)
            lines += "The quick brown fox jumps over the lazy dog while the direct scan reads every row 0123456789.\n";
        const std::string out = dir + "/text.png";
        bool ok = false;
        symboltools::run("convert -size 1920x1080 xc:white -font DejaVu-Sans -pointsize 26 -fill black -annotate +40+60 " +
                             symboltools::shellQuote(lines) + " -colorspace Gray -depth 8 " + out,
                         &ok);
        cv::Mat grey = ok ? cv::imread(out, cv::IMREAD_GRAYSCALE) : cv::Mat();
        symboltools::removeTempDir(dir);
        return grey;
    }();
    return page;
}

// The 31 default rows of the text page; the number of rows that gave a code.
int ScanCodelessRows(veltrosan::VTContourImg& image, const std::vector<int>& rows, int width)
{
    KJQ_BarcodeZoneDirectScanLocator driver(&image, directscantest::kSheetFormats, false);
    int codes = 0;
    for (const int y : rows)
        codes += driver.CalcScanRowCodeCharacter(y, 0, width - 1, false) != CC_None;
    return codes;
}

void BM_DirectScanDefaultRowsWithoutCodes(benchmark::State& state)
{
    if (CodelessPage().empty()) {
        state.SkipWithError("convert failed");
        return;
    }
    const cv::Mat bin = symboltools::binarize(CodelessPage());
    veltrosan::VTContourImg image(MakeRef<VTMatrix>(bin));
    image.SetOptionBarcodeFormat(directscantest::kPostalFormat);
    const std::vector<int> rows = directscantest::DefaultRows(bin.rows);
    int codes = 0;
    for (auto _ : state) {
        codes = ScanCodelessRows(image, rows, bin.cols);
        benchmark::DoNotOptimize(codes);
    }
    state.counters["codes"] = static_cast<double>(codes);
}
BENCHMARK(BM_DirectScanDefaultRowsWithoutCodes)->Unit(benchmark::kMicrosecond);

void BM_ThresholdOfCodelessPage(benchmark::State& state)
{
    const cv::Mat& page = CodelessPage();
    if (page.empty()) {
        state.SkipWithError("convert failed");
        return;
    }
    cv::Mat out;
    for (auto _ : state) {
        cv::threshold(page, out, 127, 255, cv::THRESH_BINARY_INV);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_ThresholdOfCodelessPage)->Unit(benchmark::kMicrosecond);

// Goal: ratio at most 1 (the rows cost at most one threshold of the page).
// The row scan runs on one thread; the threshold runs with OpenCV's default
// threads (argument 0) and on one thread (argument 1) for a like comparison.
void BM_DirectScanRowsWithoutCodesVsThreshold(benchmark::State& state)
{
    const cv::Mat& page = CodelessPage();
    if (page.empty()) {
        state.SkipWithError("convert failed");
        return;
    }
    const cv::Mat bin = symboltools::binarize(page);
    veltrosan::VTContourImg image(MakeRef<VTMatrix>(bin));
    image.SetOptionBarcodeFormat(directscantest::kPostalFormat);
    const std::vector<int> rows = directscantest::DefaultRows(bin.rows);
    const int threads = cv::getNumThreads();
    if (state.range(0) == 1)
        cv::setNumThreads(1);
    cv::Mat out;
    testsupport::ReportRatio(
        state, [&] { benchmark::DoNotOptimize(ScanCodelessRows(image, rows, bin.cols)); },
        [&] {
            cv::threshold(page, out, 127, 255, cv::THRESH_BINARY_INV);
            benchmark::DoNotOptimize(out.data);
        });
    cv::setNumThreads(threads);
    state.counters["one_thread"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DirectScanRowsWithoutCodesVsThreshold)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
