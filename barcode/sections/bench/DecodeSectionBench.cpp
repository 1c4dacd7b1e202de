#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "../tests/DecodeSectionBed.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// Times the reads of the reading driver: what the section spends in the
// decoders.
class TimedDriver : public ReadingDriver {
public:
    void TryDecode(std::vector<MultiThreadUnit>& batch, int threads, bool& found, int flag, int next,
                   std::vector<MultiThreadUnit>& all, VTRef<VTMatrix>* slots) override
    {
        const auto start = std::chrono::steady_clock::now();
        ReadingDriver::TryDecode(batch, threads, found, flag, next, all, slots);
        decoding += std::chrono::steady_clock::now() - start;
    }
    std::chrono::steady_clock::duration decoding{};
};

// 100 zones of a page of QR codes through the decode section; the counter
// "outside" is the share of the time spent outside the decoders (goal:
// at most 0.05).
void BM_DecodeSection100Zones(benchmark::State& state)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "decode-section-bench-");
    DecodeSectionBed bed;
    TimedDriver timed;  // installed after the bed's driver, so it reads
    timed.attemptFormats = {BF_QR_CODE};
    std::vector<VT_Quad> symbols;
    for (int k = 0; k < 20; ++k)
        symbols.push_back(bed.placeQr(dir, "ZONE" + std::to_string(k), 20 + (k % 5) * 120, 20 + (k / 5) * 110));
    symboltools::removeTempDir(dir);
    for (auto _ : state) {
        std::chrono::steady_clock::duration total{};
        timed.decoding = {};
        // Five fresh images of the page, so no zone is a repeat of another.
        for (int pass = 0; pass < 5; ++pass) {
            if (!bed.start()) {
                state.SkipWithError("no decode tree");
                return;
            }
            std::vector<VTRef<LocalizedBarcodeObject>> zones;
            for (const VT_Quad& symbol : symbols)
                zones.push_back(bed.zone(symbol));
            const auto start = std::chrono::steady_clock::now();
            for (VTRef<LocalizedBarcodeObject>& z : zones) {
                VTRef<SectionResultUnitBase> unit;
                bed.execute(z, unit);
                benchmark::DoNotOptimize(unit);
            }
            total += std::chrono::steady_clock::now() - start;
        }
        const double all = std::chrono::duration<double>(total).count();
        const double decoders = std::chrono::duration<double>(timed.decoding).count();
        state.counters["outside"] = all > 0 ? (all - decoders) / all : 0.0;
    }
}
BENCHMARK(BM_DecodeSection100Zones)->Unit(benchmark::kMillisecond);

}  // namespace

