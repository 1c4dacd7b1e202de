#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../tests/DecodeSectionBed.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// This thread's processor time: on a shared machine a wall clock also
// counts the waits for a core, on whichever side of the split they fall.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

// What one reading of ThreadClock costs (a system call, well under a
// microsecond): each timed decode pays about one reading inside its span
// and one outside it, which neither side's work includes.
ThreadClock::duration clockReadCost()
{
    constexpr int kReads = 2000;
    ThreadClock::duration best = ThreadClock::duration::max();
    for (int round = 0; round < 5; ++round) {
        const auto start = ThreadClock::now();
        for (int k = 1; k < kReads; ++k)
            benchmark::DoNotOptimize(ThreadClock::now());
        best = std::min(best, (ThreadClock::now() - start) / kReads);
    }
    return best;
}

// The decode driver as far as these zones need it: each attempt's image
// read by the kit's own QR reader, as the real driver reads a QR zone, and
// the time that takes.
class TimedReadingDriver : public ReadingDriver {
public:
    void TryDecode(std::vector<MultiThreadUnit>& batch, int, bool&, int, int, std::vector<MultiThreadUnit>&,
                   VTRef<VTMatrix>*) override
    {
        const auto start = ThreadClock::now();
        for (MultiThreadUnit& unit : batch) {
            if (!unit.grayImage || !unit.codeArea)
                continue;
            DecodeUnitSettings settings;
            settings.barcodeFormat = unit.barcodeFormat;
            MultiFormatReader reader(nullptr, unit.codeArea, nullptr, &settings);
            // The attempt's image borrowed, as the driver hands it on.
            VTRef<VTMatrix> image(unit.grayImage);
            VTRef<VTMatrix> sampling;
            VTRef<zxing::Result> result = reader.decodeVTMatrix(image, VTRef<VTMatrix>(), sampling);
            if (!result)
                continue;
            ++read;
            unit.result = result;
            unit.isDecoded = true;
            if (unit.bestConfidence)
                *unit.bestConfidence = std::max(*unit.bestConfidence, result->getConfScore());
        }
        decoding += ThreadClock::now() - start;
        ++calls;
    }
    ThreadClock::duration decoding{};
    int read = 0;
    int calls = 0;
};

// 100 zones of a page of QR codes through the decode section; the counter
// "outside" is the processor time spent outside the decoders over the time
// spent in them (goal: at most 0.05).
void BM_DecodeSection100Zones(benchmark::State& state)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "decode-section-bench-");
    DecodeSectionBed bed;
    TimedReadingDriver timed;  // installed after the bed's driver, so it reads
    timed.attemptFormats = {BF_QR_CODE};
    std::vector<VT_Quad> symbols;
    for (int k = 0; k < 20; ++k)
        symbols.push_back(bed.placeQr(dir, "ZONE" + std::to_string(k), 20 + (k % 5) * 120, 20 + (k / 5) * 110));
    symboltools::removeTempDir(dir);
    const double clockCost = std::chrono::duration<double>(clockReadCost()).count();
    double outside = 0.0, inside = 0.0;
    long zonesRun = 0;
    for (auto _ : state) {
        ThreadClock::duration total{};
        timed.decoding = {};
        timed.read = 0;
        timed.calls = 0;
        // Five fresh images of the page, so no zone is a repeat of another.
        for (int pass = 0; pass < 5; ++pass) {
            state.PauseTiming();
            if (!bed.start()) {
                state.SkipWithError("no decode tree");
                return;
            }
            std::vector<VTRef<LocalizedBarcodeObject>> zones;
            for (const VT_Quad& symbol : symbols) {
                zones.push_back(bed.zone(symbol));
                // The zone decoder's attempt copy names the zone before it
                // reaches the section: the id is not the section's work.
                zones.back()->GetRegionHashId();
            }
            state.ResumeTiming();
            const auto start = ThreadClock::now();
            for (VTRef<LocalizedBarcodeObject>& z : zones) {
                VTRef<SectionResultUnitBase> unit;
                bed.execute(z, unit);
                benchmark::DoNotOptimize(unit);
            }
            total += ThreadClock::now() - start;
        }
        if (timed.read != 5 * static_cast<int>(symbols.size())) {
            state.SkipWithError("a zone was not read");
            return;
        }
        // Less the clock readings each side carries for the decoders' spans.
        const double readings = clockCost * timed.calls;
        const double decoders = std::chrono::duration<double>(timed.decoding).count();
        outside += std::chrono::duration<double>(total).count() - decoders - readings;
        inside += decoders - readings;
        zonesRun += 5 * static_cast<long>(symbols.size());
    }
    state.counters["outside"] = inside > 0 ? outside / inside : 0.0;
    // The same as microseconds a zone, to see which side moved.
    state.counters["outside_us"] = zonesRun > 0 ? 1e6 * outside / zonesRun : 0.0;
    state.counters["decoders_us"] = zonesRun > 0 ? 1e6 * inside / zonesRun : 0.0;
    state.counters["clock_read_ns"] = 1e9 * clockCost;
}
BENCHMARK(BM_DecodeSection100Zones)->Unit(benchmark::kMillisecond);

}  // namespace
