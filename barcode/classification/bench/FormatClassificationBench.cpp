// Classifying 1,000 zones over zint crops (five linear symbologies and
// PDF417 at three module sizes), as the bound detection asks for it. The
// classifiers read probe lines only; no contour is traced on the crops.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "classification/BarcodeFormatClassifier.h"
#include "tests/ZintCrops.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace classificationtest;

namespace {

struct Sample {
    BinaryCrop crop;
    // Made once per crop, so the timed loop does not pay for the conversion.
    VTRef<VTMatrix> image;
};

// Renders on the first call, before the timed loop of the caller begins: 6 symbols * 3 scales give
// at most 18 samples.
const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> list;
        const std::string dir = symboltools::makeTempDir();
        const char* symbols[][2] = {{"20", "CLS39-128"}, {"13", "590123412345"}, {"3", "12345678"},
                                    {"8", "CODE39"},     {"18", "A123456B"},     {"55", "PDF417 classification bench"}};
        for (const auto& symbol : symbols)
            for (const char* scale : {"1", "1.5", "2"}) {
                Sample sample;
                sample.crop = renderZint(dir, std::string("-b ") + symbol[0] + " --notext --scale=" + scale, symbol[1]);
                // A crop that fails is left out; an empty list is what tells the benchmark that
                // the tools are missing.
                if (!sample.crop.ok)
                    continue;
                sample.image = MakeRef<VTMatrix>(sample.crop.image);
                list.push_back(sample);
            }
        symboltools::removeTempDir(dir);
        return list;
    }();
    return samples;
}

void BM_ClassifyThousandZones(benchmark::State& state)
{
    const std::vector<Sample>& samples = Samples();
    if (samples.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    // Names the formats to classify for, the same two that each zone starts with.
    const BarcodeFormatContainer container(LBF_ONED | LBF_PDF417);
    for (auto _ : state) {
        int confirmed = 0;
        for (int i = 0; i < 1000; ++i) {
            const Sample& sample = samples[static_cast<size_t>(i) % samples.size()];
            // Classifying rewrites the zone's located formats, so reusing a zone would give later
            // rounds fewer candidates and less work.
            auto zone = zoneOver(sample.crop, LBF_ONED | LBF_PDF417);
            BarcodeFormatClassifier dispatch(sample.image.get(), zone.get(), ~0ULL, nullptr);
            dispatch.Classify(container);
            // Counts zones that keep at least one format. The number is not checked; it keeps the
            // work from being optimised away.
            confirmed += zone->formatContainer.locatedType != 0;
        }
        benchmark::DoNotOptimize(confirmed);
    }
    // Lets the library report zones per second, at 1,000 zones an iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ClassifyThousandZones)->Unit(benchmark::kMillisecond);

}  // namespace
