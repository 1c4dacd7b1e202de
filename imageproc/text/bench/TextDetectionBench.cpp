// Text detection on an A4 page at 200 dpi (1654 x 2339): paragraphs of
// DejaVu text rendered by ImageMagick and a Code 128 symbol. Tracing and
// classification happen outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/VTContourImg.h"
#include "falvex/VTTextDetection.h"

using namespace veltrosan;

namespace {

// The page is rendered on the first call, inside the initialiser of a function-local static, and
// later calls share the result. It is an empty matrix when the tools fail or the picture cannot be
// read, so both benchmarks test for that before they use it.
const cv::Mat& Page()
{
    static const cv::Mat binary = [] {
        // The process id in the file names keeps benchmark processes that run at the same time
        // from overwriting each other's pictures.
        const std::string dir = "/tmp/text_bench_" + std::to_string(getpid());
        const std::string bar = dir + "_bar.png", page = dir + "_page.png";
        // Paragraphs of eight lines: ImageMagick limits a label's width, which it
        // estimates from the whole text.
        std::string make = "zint -b 20 --scale 3 --height 60 --notext -d 'A4-BENCH-0123456' -o '" + bar +
                           "' >/dev/null 2>&1 && convert -size 1654x2339 xc:white";
        // Blocks start 270 pixels apart, alternate between two fonts and cycle through three
        // sizes. Block 4, for example, is DejaVu-Serif at 20 points with its top at 100 + 4 * 270
        // = 1180.
        for (int block = 0; block < 7; ++block) {
            std::string paragraph;
            for (int line = 0; line < 8; ++line)
                paragraph += "Lot " + std::to_string(20261219 + (block * 8 + line) * 7919) +
                             " expires 2027-06, quantity 42, keep dry and away from light\\n";
            make += std::string(" \\( -background white -font ") + (block % 2 ? "DejaVu-Sans" : "DejaVu-Serif") +
                    " -pointsize " + std::to_string(18 + 2 * (block % 3)) + " label:'" + paragraph +
                    "' \\) -geometry +120+" + std::to_string(100 + block * 270) + " -composite";
        }
        make += " '" + bar + "' -geometry +1000+2080 -composite -colorspace Gray '" + page + "' >/dev/null 2>&1";
        cv::Mat out;
        // The two commands are joined with &&, so status 0 means that both zint and convert
        // succeeded.
        if (std::system(make.c_str()) == 0) {
            const cv::Mat gray = cv::imread(page, cv::IMREAD_GRAYSCALE);
            // The inverted threshold turns dark ink into 255 and paper into 0, which makes the ink
            // the foreground.
            if (!gray.empty())
                cv::threshold(gray, out, 128, 255, cv::THRESH_BINARY_INV);
        }
        // The pixels are in memory by now, and the files go whether or not the commands succeeded.
        std::remove(bar.c_str());
        std::remove(page.c_str());
        return out;
    }();
    return binary;
}

VTRef<VTContourImg> Classified()
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(Page()))));
    img->SetOptionBarcodeFormat(BF_CODE_128);
    img->ClassifyContours();
    return img;
}

// What text removal runs: pretreatment, direction, bar protection, extension.
void BM_TextDetectionA4(benchmark::State& state)
{
    // This call also renders the page before the loop starts, which keeps the external tools out
    // of the measured time.
    if (Page().empty()) {
        state.SkipWithError("convert or zint failed");
        return;
    }
    size_t marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VTRef<VTContourImg> img = Classified();
        state.ResumeTiming();
        // The detection gets a plain pointer to the image, so img is declared first and is
        // destroyed after it.
        VTTextDetection detection(img.get());
        detection.PretreatmentCharContour();
        detection.InsertOuterRectsAndSpatialIndex();
        detection.StatisticDirectionOfCharContours(img->GetContourInfoSet());
        // One byte per outer contour, zeroed here. The three calls below share the buffer, so its
        // size must match the contour set.
        std::vector<char> mask(img->GetOutContourIdxSet().size(), 0);
        detection.ProtectedOneDContour(img->GetContourInfoSet(), mask.data());
        detection.ExtendCharString(mask.data(), false);
        detection.FilterUnderLineChar(mask.data(), detection.GetCharStringIsHor() == 0);
        // Counts entries equal to exactly 1; a different nonzero mark would not be included.
        marked = static_cast<size_t>(std::count(mask.begin(), mask.end(), 1));
        state.counters["candidates"] = static_cast<double>(mask.size());
    }
    state.counters["marked"] = static_cast<double>(marked);
}

// Times the step the other benchmark pauses for, including construction of the image object.
// DoNotOptimize keeps the compiler from discarding the otherwise unused result.
void BM_ClassifyA4(benchmark::State& state)
{
    if (Page().empty()) {
        state.SkipWithError("convert or zint failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Classified()->GetCharConnBlockIdxSet().size());
}

}  // namespace

BENCHMARK(BM_TextDetectionA4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyA4)->Unit(benchmark::kMillisecond);
