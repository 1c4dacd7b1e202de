// Classification of every contour of a binarised full-HD photo-like page
// with codes and text, beside OpenCV's tracing of the same image.
// KIT_BENCH_IMAGES=DIR adds the tracing of every photo below DIR, binarised.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "falvex/ContourCalculation.h"
#include "falvex/VTContour.h"
#include "falvex/VTContourImg.h"
#include "text/ContourTracer.h"

using namespace veltrosan;

namespace {

// Pastes the symbol a tool writes into the page at (x, y), scaled and turned.
void Paste(cv::Mat& page, const std::string& command, const std::string& file, cv::Point at, double angle)
{
    // A tool that is not installed or fails leaves its symbol off the page, so contour counts
    // compare only between machines with the same tools.
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return;
    cv::Mat symbol = cv::imread(file, cv::IMREAD_GRAYSCALE);
    // The symbols share one file name, so the file is deleted at once; otherwise a tool that wrote
    // nothing could have the previous symbol pasted in its place.
    std::remove(file.c_str());
    if (symbol.empty())
        return;
    // The white margin separates the symbol from the background and gives its corners some room,
    // since the turned image keeps the same size.
    cv::copyMakeBorder(symbol, symbol, 10, 10, 10, 10, cv::BORDER_CONSTANT, cv::Scalar(255));
    const cv::Point2f centre(symbol.cols / 2.0f, symbol.rows / 2.0f);
    cv::Mat turned;
    cv::warpAffine(symbol, turned, cv::getRotationMatrix2D(centre, angle, 1.0), symbol.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar(255));
    // The symbol is clipped where it leaves the page: at y = 820 on a page 1080 high, at most 260
    // of its rows are pasted.
    const cv::Rect box = cv::Rect(at, turned.size()) & cv::Rect(0, 0, page.cols, page.rows);
    // The mask leaves out nearly white pixels, so the mottled background shows through between the
    // modules.
    turned(cv::Rect(0, 0, box.width, box.height)).copyTo(page(box), turned(cv::Rect(0, 0, box.width, box.height)) < 250);
}

// The page is built on the first call and shared by the benchmarks. They fetch it before their
// timed loops, so the drawing and the external tools are not measured.
const cv::Mat& Page()
{
    static const cv::Mat binary = [] {
        cv::Mat noise(1080 / 8, 1920 / 8, CV_8UC1);
        // The fixed seed gives the same background on every run, which keeps timings comparable.
        cv::RNG rng(5);
        rng.fill(noise, cv::RNG::UNIFORM, 120, 255);
        cv::Mat page;
        cv::resize(noise, page, cv::Size(1920, 1080), 0, 0, cv::INTER_CUBIC);  // a mottled photo background
        cv::GaussianBlur(page, page, cv::Size(0, 0), 3);
        for (int line = 0; line < 24; ++line)  // paragraphs of text
            cv::putText(page, "Lot 20261219-" + std::to_string(line * 7919) + " EXP 2027/06 QTY 0042 REF A-B-C",
                        cv::Point(40 + (line % 2) * 900, 60 + (line / 2) * 42), cv::FONT_HERSHEY_SIMPLEX,
                        0.55 + (line % 3) * 0.1, cv::Scalar(20), 2);
        // The process id keeps benchmarks that run at the same time from overwriting each other's
        // symbols.
        const std::string file = "/tmp/contour_bench_" + std::to_string(getpid()) + ".png";
        Paste(page, "qrencode -s 5 -m 0 -o '" + file + "' 'CONTOUR BENCH 0123456789'", file, {200, 600}, 12);
        Paste(page, "zint -b 92 --scale 4 -d 'CONTOUR BENCH AZTEC' -o '" + file + "'", file, {520, 640}, -20);
        Paste(page, "zint -b 20 --scale 2 --height 60 --notext -d 'BENCH-0123456' -o '" + file + "'", file,
              {860, 620}, 30);
        Paste(page, "zint -b 55 --scale 2 -d 'CONTOUR BENCH PDF417' -o '" + file + "'", file, {1300, 600}, 0);
        Paste(page, "zint -b 71 --scale 4 -d 'CONTOUR BENCH DATAMATRIX' -o '" + file + "'", file, {1500, 820}, 45);
        cv::Mat out;
        // The inverted threshold turns pixels darker than their surroundings by more than 12 into
        // 255, since findContours traces nonzero regions.
        cv::adaptiveThreshold(page, out, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 12);
        return out;
    }();
    return binary;
}

// The clone and the fresh result lists are inside the timed loop, so copying and allocation are
// part of the figure.
void BM_OpenCVFindContours(benchmark::State& state)
{
    const cv::Mat& page = Page();
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::vector<cv::Point>> contours;
        std::vector<cv::Vec4i> hierarchy;
        cv::findContours(page.clone(), contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
        count = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    // The count is reported so that the two tracers can be checked for finding the same number of
    // contours, not just compared for speed.
    state.counters["contours"] = static_cast<double>(count);
}

// The kit's tracing of the same page, into its own point lists.
void BM_TraceContours(benchmark::State& state)
{
    // The page is wrapped once outside the loop, so the timing covers the tracing and its output
    // lists.
    const VTMatrix page(Page());
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::vector<VTPoint_<int>>> contours;
        std::vector<cv::Vec4i> hierarchy;
        // The retrieval mode and the uncompressed point chains match the OpenCV benchmark, which
        // makes the two times comparable.
        VTContour::FindContours(&page, cv::RETR_TREE, cv::CHAIN_APPROX_NONE, contours, hierarchy, false);
        count = contours.size();
        benchmark::DoNotOptimize(contours.data());
    }
    state.counters["contours"] = static_cast<double>(count);
}

// Photos are decoded and binarised once, on the first call, and stay in memory. An unset or empty
// variable gives an empty list, which the benchmarks report as skipped.
const std::vector<cv::Mat>& Photos()
{
    static const std::vector<cv::Mat> photos = [] {
        std::vector<cv::Mat> binarised;
        const char* root = std::getenv("KIT_BENCH_IMAGES");
        std::error_code error;
        if (!root || !*root)
            return binarised;
        // The error_code forms do not throw: a folder that cannot be opened gives no photos, and
        // an error on the way ends the walk with the photos found so far.
        for (auto it = std::filesystem::recursive_directory_iterator(root, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const cv::Mat photo = cv::imread(it->path().string(), cv::IMREAD_GRAYSCALE);
            // Files that OpenCV cannot decode come back empty and are passed over, so the folder
            // may hold other files too.
            if (photo.empty())
                continue;
            binarised.emplace_back();
            cv::adaptiveThreshold(photo, binarised.back(), 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31,
                                  12);
        }
        return binarised;
    }();
    return photos;
}

void BM_OpenCVFindContoursOnPhotos(benchmark::State& state)
{
    // This first call also loads the photos, which keeps the decoding out of the timed loop.
    if (Photos().empty()) {
        state.SkipWithError("set KIT_BENCH_IMAGES to a folder of images");
        return;
    }
    for (auto _ : state) {
        for (const cv::Mat& photo : Photos()) {
            std::vector<std::vector<cv::Point>> contours;
            std::vector<cv::Vec4i> hierarchy;
            cv::findContours(photo.clone(), contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_NONE);
            benchmark::DoNotOptimize(contours.data());
        }
    }
    // One iteration traces the whole set, so the rate is in photos: 100 iterations over 3 photos
    // count as 300 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Photos().size()));
}

// The kit's tracer on the same photos, its lists warm as a thread's are.
void BM_ContourTracerOnPhotos(benchmark::State& state)
{
    if (Photos().empty()) {
        state.SkipWithError("set KIT_BENCH_IMAGES to a folder of images");
        return;
    }
    // The tracer lives across iterations and photos, while the result lists are new for each
    // photo.
    ContourTracer tracer;
    for (auto _ : state) {
        for (const cv::Mat& photo : Photos()) {
            std::vector<std::vector<VTPoint_<int>>> contours;
            std::vector<cv::Vec4i> hierarchy;
            tracer.Trace(photo, contours, hierarchy);
            benchmark::DoNotOptimize(contours.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Photos().size()));
}

// Asking for the contours and their records here makes them exist before the caller starts its
// clock.
VTRef<VTContourImg> Traced(const cv::Mat& page)
{
    VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(page))));
    img->GetContourSet(true);
    img->GetContourInfoSet();
    img->SetOptionBarcodeFormat(BF_ALL);
    return img;
}

// Classification alone: tracing and record sizing happen outside the timing.
void BM_ClassifyContours(benchmark::State& state)
{
    const cv::Mat& page = Page();
    size_t blocks = 0;
    for (auto _ : state) {
        // Classification stores its results in the image, so each iteration needs a fresh one,
        // prepared while the clock is stopped.
        state.PauseTiming();
        VTRef<VTContourImg> img = Traced(page);
        state.ResumeTiming();
        img->ClassifyContours();
        // The total covers the linear and PDF417, QR, Aztec and Data Matrix blocks. A change in it
        // shows that the classification itself changed, not just its speed.
        blocks = img->GetOnedPdf417ConnBlockSet().size() + img->GetQRConnBlockSet().size() +
                 img->GetAztecConnBlockSet().size() + img->GetDatamatrixConnBlockIdxSet().size();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

// Nothing is traced beforehand, so the time covers wrapping the page, tracing and classifying. The
// difference from BM_ClassifyContours is roughly the cost of the preparation left out there.
void BM_TraceAndClassify(benchmark::State& state)
{
    const cv::Mat& page = Page();
    for (auto _ : state) {
        VTRef<VTContourImg> img(new VTContourImg(VTRef<VTMatrix>(new VTMatrix(page))));
        img->SetOptionBarcodeFormat(BF_ALL);
        img->ClassifyContours();
        benchmark::DoNotOptimize(img->GetCharConnBlockIdxSet().size());
    }
}

// The label tracer on the same page as values 0 (ink) and 1 (paper).
void BM_ContourCalculation(benchmark::State& state)
{
    // Division turns the page's 255 into 1 and leaves 0 as it is, which gives the two label
    // values.
    cv::Mat labels = Page() / 255;
    VTMatrix image(labels);
    for (auto _ : state) {
        ContourCalculation calc(&image, 2);
        calc.FindContoursInSampleWay();
        // The result is read before freeMemorys releases the calculation's memory. Both the
        // construction and the release are inside the timed loop.
        benchmark::DoNotOptimize(calc.GetBlocks(0).size());
        calc.freeMemorys();
    }
}

}  // namespace

// Benchmarks run in the order of registration, so each OpenCV time is followed directly by the
// kit's time for the same input.
BENCHMARK(BM_OpenCVFindContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVFindContoursOnPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourTracerOnPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceAndClassify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourCalculation)->Unit(benchmark::kMillisecond);
