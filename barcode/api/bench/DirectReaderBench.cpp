// The direct reader beside its peers: a file decode against zxing-cpp's
// reader on the same file, and the frame clarity against OpenCV's L1 norm
// over the same row pairs.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "DirectReaderVsZXing.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using symboltools::shellQuote;
using testsupport::ReportRatio;

namespace {

// The expected count equals the six symbols SixCodePage draws; change both together. The template
// name "read" is the one DecodeVsZXingReader asks for.
constexpr char kTemplates[] = R"({
    "LumivexTemplates": [{"Name": "read", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["all"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "all", "ExpectedBarcodesCount": 6}]
})";

// A 1920 x 1080 JPEG with six symbols of different kinds; made once.
const std::string& SixCodePage()
{
    // The static is initialized on the first call, so both benchmarks that use the page share one
    // file. Both ask for it before their timed part, which keeps the image tools out of the
    // measurement.
    static const std::string path = [] {
        const std::string dir = symboltools::makeTempDir();
        // zint symbology, data and where it goes on the page.
        const struct {
            const char *symbology, *data;
            int x, y;
        } symbols[6] = {{"58", "QR 1920x1080 page", 100, 100}, {"20", "CODE128-0006", 700, 100},
                        {"71", "DATAMATRIX-0006", 1400, 100},  {"13", "590123412345", 60, 600},
                        {"92", "AZTEC-0006", 900, 640},        {"55", "PDF417 on the page", 1200, 640}};
        // The loop extends this one command: each symbol is drawn to its own PNG, then laid on the
        // white canvas at its offset, such as "-geometry +700+100 -composite" for the second.
        std::string command = "convert -size 1920x1080 xc:white";
        for (int i = 0; i < 6; ++i) {
            const std::string png = dir + "/s" + std::to_string(i) + ".png";
            symboltools::run("zint -b " + std::string(symbols[i].symbology) + " --scale=3 -o " + shellQuote(png) +
                             " -d " + shellQuote(symbols[i].data));
            command += " " + shellQuote(png) + " -geometry +" + std::to_string(symbols[i].x) + "+" +
                       std::to_string(symbols[i].y) + " -composite";
        }
        const std::string page = dir + "/page.jpg";
        // The .jpg ending selects the format, so the readers get a page with JPEG's losses rather
        // than clean edges.
        symboltools::run(command + " -quality 92 " + shellQuote(page));
        return page;
    }();
    return path;
}

// Goal: ratio at most 1.0.
void BM_DecodeFileVsZXingReader(benchmark::State& state)
{
    bench::DecodeVsZXingReader(state, kTemplates, SixCodePage());
}
// The fixed number of iterations bounds the run, since each one decodes a whole file with both
// readers.
BENCHMARK(BM_DecodeFileVsZXingReader)->Iterations(5)->Unit(benchmark::kMillisecond);

cv::Mat NoiseFrame()
{
    // cv::Mat takes rows before columns, so this is 1920 wide and 1080 high.
    cv::Mat frame(1080, 1920, CV_8UC1);
    // The upper bound is exclusive: the pixels take values from 0 to 255.
    cv::randu(frame, 0, 256);
    return frame;
}

// Goal: ratio at most 1.0.
void BM_ClarityVsOpenCvNorm(benchmark::State& state)
{
    const cv::Mat frame = NoiseFrame();
    BarcodeReaderInner reader;
    // The matrix is freshly allocated with one byte per pixel, so its rows follow without gaps and
    // frame.cols is also the length of a row in bytes.
    if (reader.StartFrameDecoding(1, 1, frame.cols, frame.rows, frame.cols, IPF_GRAYSCALE, "") != 0) {
        state.SkipWithError("start");
        return;
    }
    // Starting and stopping both happen before ReportRatio, so only calClarity is timed on the
    // reader's side.
    reader.StopFrameDecoding();
    ReportRatio(
        state, [&] { benchmark::DoNotOptimize(reader.calClarity(frame.data, frame.rows, frame.cols, frame.cols)); },
        [&] {
            double total = 0;
            // Each row is compared with the next one, which makes 1079 pairs for 1080 rows; the
            // bound keeps r + 1 inside the frame.
            for (int r = 0; r + 1 < frame.rows; ++r)
                total += cv::norm(frame.row(r), frame.row(r + 1), cv::NORM_L1);
            // The sum is not used otherwise, and without this the compiler could drop the work
            // being measured.
            benchmark::DoNotOptimize(total);
        });
}
BENCHMARK(BM_ClarityVsOpenCvNorm)->Iterations(200)->Unit(benchmark::kMillisecond);

// The direct-scan localization alone on the six-code page: the task stops
// after its localization section.
constexpr char kDirectScanTemplates[] = R"({
    "LumivexTemplates": [{"Name": "locate", "ImageROIProcessingNameArray": ["roi"]}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["scan"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "scan", "ExpectedBarcodesCount": 6,
        "LocalizationModes": [{"Mode": "LM_SCAN_DIRECTLY"}],
        "TerminateSetting": {"Section": "ST_BARCODE_LOCALIZATION"}}]
})";

// Goal: ratio at most 0.5.
void BM_DirectScanLocalizationVsZXingReader(benchmark::State& state)
{
    // The page and the settings are prepared ahead of the timed part. The template name passed to
    // DecodeFile below has to match "locate" in kDirectScanTemplates.
    const std::string& page = SixCodePage();
    BarcodeReaderInner reader;
    if (reader.LoadSettingsFromString(kDirectScanTemplates, 0, nullptr, 0) != 0) {
        state.SkipWithError("settings");
        return;
    }
    // The two sides do different amounts of work: the reader stops after localization, while
    // zxing-cpp does its full read. That is why the goal is lower than for the whole decode.
    ReportRatio(
        state, [&] { benchmark::DoNotOptimize(reader.DecodeFile(page.c_str(), "locate")); },
        [&] { benchmark::DoNotOptimize(bench::ZXingRead(page)); });
}
BENCHMARK(BM_DirectScanLocalizationVsZXingReader)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
