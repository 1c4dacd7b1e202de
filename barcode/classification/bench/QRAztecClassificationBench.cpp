// Classifying QR and Aztec crops through the format dispatch, beside OpenCV
// doing comparable work on the same crops: QRCodeDetector::detect for the QR
// crops (the goal: at most half its time) and findContours for the Aztec
// crops (the goal: at most its time). Each benchmark handles 1,000 crops.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "classification/BarcodeFormatClassifier.h"
#include "tests/TurnedSymbolCrops.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;

namespace {

struct Sample {
    TurnedCrop crop;
    // Built from crop.binary, so the classifier and cv::findContours work on the same pixels.
    VTRef<VTMatrix> image;
    // The complement of crop.binary, where modules are 255.
    cv::Mat grey;  // dark modules dark, for OpenCV
};

// Renders every option at two module sizes and two angles, so four samples an option: up to 12 for
// QR and 8 for Aztec. Failed renderings are left out, and an empty list makes the benchmarks skip.
std::vector<Sample> Render(const std::string& tool, const std::vector<std::string>& options)
{
    std::vector<Sample> list;
    for (const std::string& option : options)
        for (int moduleSize : {3, 5})
            for (double degrees : {0.0, 15.0}) {
                Sample sample;
                sample.crop = renderTurned(tool, option, "BENCH 42", moduleSize, degrees);
                if (!sample.crop.ok())
                    continue;
                sample.image = MakeRef<VTMatrix>(sample.crop.binary);
                // Turns 255 into 0 and 0 into 255, giving the detector dark modules on a light
                // ground.
                sample.grey = 255 - sample.crop.binary;
                list.push_back(sample);
            }
    return list;
}

const std::vector<Sample>& QRSamples()
{
    // Rendered on the first call and kept, so the two QR benchmarks share their crops and start no
    // tool while being timed.
    static const std::vector<Sample> samples = Render("qrencode", {"-v 1", "-v 4", "-v 8"});
    return samples;
}

const std::vector<Sample>& AztecSamples()
{
    static const std::vector<Sample> samples = Render("zint", {"-b 92 --vers=2", "-b 92 --vers=6"});
    return samples;
}

// Common body of the two classifier benchmarks. The same formats go into the request, into each
// zone and into the final count, so a round counts when at least one asked format survives.
void Classify(benchmark::State& state, const std::vector<Sample>& samples, int formats)
{
    if (samples.empty()) {
        state.SkipWithError("qrencode, zint or ImageMagick missing");
        return;
    }
    const BarcodeFormatContainer container(formats);
    for (auto _ : state) {
        int confirmed = 0;
        for (int i = 0; i < 1000; ++i) {
            // Walks through the samples in turn: 1,000 rounds over 12 samples use the first four
            // 84 times and the rest 83.
            const Sample& sample = samples[static_cast<size_t>(i) % samples.size()];
            // A new zone each round, because classifying changes its located formats.
            auto zone = sample.crop.zone(formats);
            BarcodeFormatClassifier dispatch(sample.image.get(), zone.get(), ~0ULL, nullptr);
            dispatch.Classify(container);
            confirmed += (zone->formatContainer.locatedType & formats) != 0;
        }
        benchmark::DoNotOptimize(confirmed);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ClassifyThousandQRCrops(benchmark::State& state)
{
    Classify(state, QRSamples(), LBF_QR_CODE);
}
BENCHMARK(BM_ClassifyThousandQRCrops)->Unit(benchmark::kMillisecond);

void BM_OpenCVDetectThousandQRCrops(benchmark::State& state)
{
    const std::vector<Sample>& samples = QRSamples();
    if (samples.empty()) {
        state.SkipWithError("qrencode or ImageMagick missing");
        return;
    }
    // Constructed before the loop, so the time covers detection alone.
    cv::QRCodeDetector detector;
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < 1000; ++i) {
            std::vector<cv::Point2f> points;
            // detect returns whether it found a code, which adds 0 or 1.
            found += detector.detect(samples[static_cast<size_t>(i) % samples.size()].grey, points);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OpenCVDetectThousandQRCrops)->Unit(benchmark::kMillisecond);

void BM_ClassifyThousandAztecCrops(benchmark::State& state)
{
    Classify(state, AztecSamples(), LBF_AZTEC);
}
BENCHMARK(BM_ClassifyThousandAztecCrops)->Unit(benchmark::kMillisecond);

void BM_OpenCVContoursOfThousandAztecCrops(benchmark::State& state)
{
    const std::vector<Sample>& samples = AztecSamples();
    if (samples.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    for (auto _ : state) {
        size_t contours = 0;
        for (int i = 0; i < 1000; ++i) {
            std::vector<std::vector<cv::Point>> found;
            // Traces the binary crop itself, without a copy, so the time is that of the contours
            // and their storage.
            cv::findContours(samples[static_cast<size_t>(i) % samples.size()].crop.binary, found, cv::RETR_LIST,
                             cv::CHAIN_APPROX_SIMPLE);
            // Summed so that the traced contours have a use and the calls cannot be dropped.
            contours += found.size();
        }
        benchmark::DoNotOptimize(contours);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OpenCVContoursOfThousandAztecCrops)->Unit(benchmark::kMillisecond);

}  // namespace
