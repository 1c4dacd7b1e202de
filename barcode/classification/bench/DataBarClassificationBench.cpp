// Classifying the six DataBar zones of a 1920 x 1080 page (zint symbols:
// linear, stacked and expanded) against zbar scanning the same page: the
// classification should cost at most 0.2 of zbar's scan.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "classification/DataBarClassifier.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

struct Page {
    // Both pictures have the same size and pixel positions, so a zone in page coordinates fits
    // either one.
    cv::Mat grey;    // white paper, black bars
    cv::Mat binary;  // bars 255, as the classifiers see them
    std::vector<cv::Rect> zones;
};

// Built on the first call and then shared, so both benchmarks see the same page and zint runs
// outside their timed loops. A symbol that fails is left out, which the callers notice by a zone
// count other than six.
const Page& DataBarPage()
{
    static const Page page = [] {
        Page p;
        p.grey = cv::Mat(1080, 1920, CV_8UC1, cv::Scalar(255));
        const std::string dir = symboltools::makeTempDir();
        const char* symbols[][2] = {
            {"-b 29 --scale=1.5", "0950110153000"},
            {"-b 31 --scale=1.5", "[01]98898765432106[3202]012345[15]991231"},
            {"-b 79 --scale=2", "0950110153000"},
            {"-b 80 --scale=1.5", "0950110153000"},
            {"-b 81 --cols=2 --scale=1.5", "[01]98898765432106[3202]012345[15]991231"},
            {"-b 29 --scale=2", "0123456789012"},
        };
        int k = 0;
        for (const auto& s : symbols) {
            const std::string file = dir + "/s" + std::to_string(k) + ".png";
            bool ok = false;
            symboltools::run(std::string("zint --notext ") + s[0] + " --data=" + symboltools::shellQuote(s[1]) + " -o " +
                                 symboltools::shellQuote(file),
                             &ok);
            cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
            // Leaving k unchanged gives the next symbol this one's file name and place on the
            // page.
            if (!ok || symbol.empty())
                continue;
            // Three symbols to a row: k = 4 lands at x = 80 + 620 = 700 and y = 120 + 480 = 600.
            const cv::Point at(80 + (k % 3) * 620, 120 + (k / 3) * 480);
            // A symbol reaching over the page edge would make the cv::Rect crop below throw.
            if (at.x + symbol.cols > p.grey.cols || at.y + symbol.rows > p.grey.rows)
                continue;
            symbol.copyTo(p.grey(cv::Rect(at, symbol.size())));
            std::vector<cv::Point> dark;
            cv::findNonZero(symbol < 128, dark);
            // The zone hugs the dark pixels without zint's margin; adding the position moves it
            // from symbol to page coordinates.
            p.zones.push_back(cv::boundingRect(dark) + at);
            ++k;
        }
        symboltools::removeTempDir(dir);
        // Greys up to 127 become 255, the same split as the test for dark pixels above.
        cv::threshold(p.grey, p.binary, 127, 255, cv::THRESH_BINARY_INV);
        return p;
    }();
    return page;
}

void BM_ClassifyDataBarZonesOfAPage(benchmark::State& state)
{
    const Page& page = DataBarPage();
    if (page.zones.size() != 6) {
        state.SkipWithError("zint failed");
        return;
    }
    VTMatrix image(page.binary);
    std::vector<VTRef<KJQ_CodeArea>> zones;
    for (const cv::Rect& r : page.zones) {
        auto zone = MakeRef<KJQ_CodeArea>(page.binary.cols, page.binary.rows);
        // Corners name the last pixel inside the zone, hence the - 1: x = 80 with a width of 100
        // ends at 179.
        const VTPoint_<int> corners[4] = {
            {r.x, r.y}, {r.x + r.width - 1, r.y}, {r.x + r.width - 1, r.y + r.height - 1}, {r.x, r.y + r.height - 1}};
        zone->SetVertices(corners);
        zone->formatContainer.locatedType = LBF_ONED | LBF_GS1_DATABAR;
        zones.push_back(zone);
    }
    int sure = 0;
    for (auto _ : state) {
        sure = 0;
        for (const auto& zone : zones) {
            // Every pass classifies a fresh copy, so that an exported result does not become the
            // input of the next pass.
            KJQ_CodeArea copy(*zone);
            DataBarClassifier classifier(&image, copy, ~0ULL);
            classifier.Classify();
            classifier.ExportResult(copy);
            sure += classifier.GetResult() == DBI_SURE_DATABAR ? 1 : 0;
        }
        benchmark::DoNotOptimize(sure);
    }
    // The count starts again in each iteration, so this judges the last one.
    if (sure != 6)
        state.SkipWithError("not every zone was judged DataBar");
}
BENCHMARK(BM_ClassifyDataBarZonesOfAPage)->Unit(benchmark::kMillisecond);

void BM_ZbarScanDataBarPage(benchmark::State& state)
{
    const Page& page = DataBarPage();
    if (page.zones.size() != 6) {
        state.SkipWithError("zint failed");
        return;
    }
    // Made once outside the timed loop, so its setup is not charged to the scan.
    zbar::ImageScanner scanner;  // zbar's defaults: every symbology
    int found = 0;
    for (auto _ : state) {
        // Y800 is one byte per pixel, so the pixel total is also the data length in bytes.
        zbar::Image image(static_cast<unsigned>(page.grey.cols), static_cast<unsigned>(page.grey.rows), "Y800",
                          page.grey.data, page.grey.total());
        // The scan returns a negative number on an error; taking the maximum from 0 keeps that out
        // of the result.
        const int n = scanner.scan(image);
        found = std::max(found, n);
        benchmark::DoNotOptimize(found);
    }
    if (found < 1)
        state.SkipWithError("zbar read nothing");
}
BENCHMARK(BM_ZbarScanDataBarPage)->Unit(benchmark::kMillisecond);

}  // namespace
