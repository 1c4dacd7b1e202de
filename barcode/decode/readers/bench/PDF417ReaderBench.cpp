/*
 * Times two readers over the same generated PDF417 symbols, so that their figures can be set side
 * by side. Crops() has zint draw the symbols and prepares each image in both polarities: dark as
 * 255 for MultiFormatReader, dark as 0 for ZXing::ReadBarcode. Both benchmarks hand that list and
 * a one-crop callback to ReadEveryCrop, which compares the list's size with kCrops and stops at
 * the first crop whose text does not come back.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"
#include "decode/readers/bench/ReadEveryCrop.h"
#include "testsupport/ShellTools.h"

// Goal: reading 200 binarised PDF417 crops (6 to 20 columns) with the
// multi-format reader costs at most one zxing-cpp ReadBarcode (PDF417 only,
// pure symbols) on the same crops.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kFirstColumns = 6;
constexpr int kLastColumns = 20;
constexpr int kCrops = 200;
constexpr int kQuiet = 8;  // pixels

struct Crop {
    cv::Mat lum;             // binarised, 0 dark
    VTRef<VTMatrix> binary;  // 255 dark
    KJQ_CodeArea area{0, 0};
    std::string text;
};

// Builds the list on the first call and keeps it for the process, so both benchmarks and their
// repeated runs share one set. It is evaluated as an argument of ReadEveryCrop, before the timed
// loop begins, so drawing the symbols is not measured. A failure is kept too: the short list makes
// each run end with an error.
const std::vector<Crop>& Crops()
{
    static const std::vector<Crop> crops = [] {
        std::vector<Crop> all;
        const std::string dir = symboltools::makeTempDir(std::string(), "pdf417-reader-bench-");
        if (dir.empty())
            return all;
        const int spread = kLastColumns - kFirstColumns + 1;
        for (int i = 0; i < kCrops; ++i) {
            Crop c;
            // Column counts cycle with the index: i = 0 gives 6, i = 14 gives 20 and i = 15 gives
            // 6 again.
            const int columns = kFirstColumns + i % spread;
            c.text = "PDF417 READER BENCH " + std::to_string(i) + " OF " + std::to_string(kCrops) +
                     " WITH SOME MORE TEXT TO FILL THE ROWS";
            const std::string file = dir + "/pdf.png";
            bool ok = false;
            symboltools::run("zint -b 55 --cols=" + std::to_string(columns) + " --secure=2 --scale=1 -o " +
                                 symboltools::shellQuote(file) + " -d " + symboltools::shellQuote(c.text),
                             &ok);
            // Each symbol reuses one file name, so after a failed zint run the previous symbol may
            // still be there; checking ok keeps it from being loaded under the wrong text.
            cv::Mat grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
            if (grey.empty())
                continue;
            cv::copyMakeBorder(grey, grey, kQuiet, kQuiet, kQuiet, kQuiet, cv::BORDER_CONSTANT, cv::Scalar(255));
            cv::threshold(grey, c.lum, 127, 255, cv::THRESH_BINARY);
            cv::Mat dark;
            cv::threshold(grey, dark, 127, 255, cv::THRESH_BINARY_INV);
            c.binary = MakeRef<VTMatrix>(dark);
            c.binary->SetBinaryImage(true);
            c.area = KJQ_CodeArea(grey.cols, grey.rows);
            // The corners go clockwise from the top left and leave out the added border: an image
            // 100 pixels wide becomes 116, with corners at x = 8 and x = 108.
            VTPoint_<int> v[4] = {{kQuiet, kQuiet},
                                  {grey.cols - kQuiet, kQuiet},
                                  {grey.cols - kQuiet, grey.rows - kQuiet},
                                  {kQuiet, grey.rows - kQuiet}};
            c.area.SetVertices(v);
            c.area.angle = 0;
            all.push_back(std::move(c));
        }
        symboltools::removeTempDir(dir);
        return all;
    }();
    return crops;
}

void BM_MultiFormatReaderPDF417Crops(benchmark::State& state)
{
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_PDF417;
    ReadEveryCrop(state, Crops(), static_cast<std::size_t>(kCrops), [&](const Crop& c) {
        // The reader is built anew for each crop, so its construction counts in the measured time.
        MultiFormatReader reader(nullptr, &c.area, nullptr, &settings);
        VTRef<VTMatrix> sampling;
        VTRef<zxing::Result> result = reader.decodeVTMatrix(c.binary, VTRef<VTMatrix>(), sampling);
        return result && result->getText() == c.text;
    });
}
BENCHMARK(BM_MultiFormatReaderPDF417Crops)->Unit(benchmark::kMillisecond);

void BM_ZXingReadBarcodePDF417Crops(benchmark::State& state)
{
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::PDF417).setIsPure(true);
    ReadEveryCrop(state, Crops(), static_cast<std::size_t>(kCrops), [&](const Crop& c) {
        // The view refers to the pixels of c.lum without copying them, and takes the row step
        // because a cv::Mat row may be longer than its width.
        const ZXing::ImageView view(c.lum.data, c.lum.cols, c.lum.rows, ZXing::ImageFormat::Lum,
                                    static_cast<int>(c.lum.step));
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        return result.isValid() && result.text() == c.text;
    });
}
BENCHMARK(BM_ZXingReadBarcodePDF417Crops)->Unit(benchmark::kMillisecond);

}  // namespace
