// Sixteen EAN-13 width vectors (3 pixels a module, one pixel of seeded
// jitter per element) decoded as a fast locator hands them over, against
// zbar's width decoder fed the same widths: at most twice zbar's time.
// zbar gives up early on most jittered vectors, so the same pair also runs
// on clean vectors, which it reads every one of.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/bench/FragmentBenchRows.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kVectors = 16;
constexpr int kQuietPixels = 30;

struct Vectors {
    std::vector<std::vector<int>> widths;
    std::vector<std::pair<VTPoint_<int>, VTPoint_<int>>> ends;
    std::vector<std::vector<int>> withQuietZones;  // as zbar scans them
};

// The fifth digit's runs (elements 19 to 22: the start guard has three,
// each digit four) become four single modules. Every EAN digit spans seven
// modules, so no row reads that digit.
void SpoilFifthDigit(std::vector<int>& runs)
{
    if (runs.size() > 22)
        std::fill(runs.begin() + 19, runs.begin() + 23, 1);
}

Vectors MakeEan13Vectors(bool jitter, bool spoiled = false)
{
    Vectors v;
    std::vector<int> runs = onedtest::ZintModuleRuns(13, "590123412345");
    if (spoiled)
        SpoilFifthDigit(runs);
    unsigned state = 49u * 2654435761u + 977u;
    for (int i = 0; i < kVectors && !runs.empty(); ++i) {
        std::vector<int> widths;
        int length = 0;
        for (int r : runs) {
            state = state * 1103515245u + 12345u;
            const int shift = jitter ? static_cast<int>((state >> 16) % 3u) - 1 : 0;
            widths.push_back(std::max(1, 3 * r + shift));
            length += widths.back();
        }
        v.ends.emplace_back(VTPoint_<int>(0, 4 * i), VTPoint_<int>(length - 1, 4 * i));
        std::vector<int> quiet = {kQuietPixels};
        quiet.insert(quiet.end(), widths.begin(), widths.end());
        quiet.push_back(kQuietPixels);
        v.withQuietZones.push_back(std::move(quiet));
        v.widths.push_back(std::move(widths));
    }
    return v;
}

const Vectors& Ean13Vectors(bool jitter)
{
    static const Vectors jittered = MakeEan13Vectors(true);
    static const Vectors clean = MakeEan13Vectors(false);
    return jitter ? jittered : clean;
}

void DecodeEan13Vectors(benchmark::State& state, bool jitter, std::uint64_t formats = BF_EAN_13)
{
    const Vectors& v = Ean13Vectors(jitter);
    if (v.widths.empty()) {
        state.SkipWithError("zint missing");
        return;
    }
    std::vector<std::vector<int>> widths = v.widths;
    bool read = true;
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(widths, v.ends, formats, ~0ULL);
        read = read && result && result->getText() == "5901234123457";
        benchmark::DoNotOptimize(result.get());
    }
    if (!read)
        state.SkipWithError("the vectors did not read");
}

void ZbarDecodeEan13Vectors(benchmark::State& state, bool jitter)
{
    const Vectors& v = Ean13Vectors(jitter);
    if (v.widths.empty()) {
        state.SkipWithError("zint missing");
        return;
    }
    onedbench::RunZbarDecodeWidth(state, zbar::ZBAR_EAN13, v.withQuietZones, kVectors);
}

void BM_DecodeVectorDataEan13(benchmark::State& state) { DecodeEan13Vectors(state, true); }
BENCHMARK(BM_DecodeVectorDataEan13);

void BM_ZbarDecodeWidthEan13Vectors(benchmark::State& state) { ZbarDecodeEan13Vectors(state, true); }
BENCHMARK(BM_ZbarDecodeWidthEan13Vectors);

void BM_DecodeVectorDataEan13Clean(benchmark::State& state) { DecodeEan13Vectors(state, false); }
BENCHMARK(BM_DecodeVectorDataEan13Clean);

void BM_ZbarDecodeWidthEan13CleanVectors(benchmark::State& state) { ZbarDecodeEan13Vectors(state, false); }
BENCHMARK(BM_ZbarDecodeWidthEan13CleanVectors);

// What an unreadable vector set costs: both directions read from the guards
// towards the spoilt digit, and neither ends in a reading that passes.
void BM_DecodeVectorDataEan13Unreadable(benchmark::State& state)
{
    static const Vectors v = MakeEan13Vectors(true, true);
    if (v.widths.empty()) {
        state.SkipWithError("zint missing");
        return;
    }
    std::vector<std::vector<int>> widths = v.widths;
    bool read = false;
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        const VTRef<zxing::Result> result = decoder.DecodeVectorData(widths, v.ends, BF_EAN_13, ~0ULL);
        read = read || result;
        benchmark::DoNotOptimize(result.get());
    }
    if (read)
        state.SkipWithError("the spoilt vectors read");
}
BENCHMARK(BM_DecodeVectorDataEan13Unreadable);

// Every symbology a fast locator may ask for: the ones tried before EAN-13
// build their rows and search both directions before giving up.
void BM_DecodeVectorDataEan13AnyFormat(benchmark::State& state)
{
    DecodeEan13Vectors(state, true,
                       BF_CODE_39 | BF_EAN_13 | BF_CODE_128 | BF_CODE_93 | BF_CODABAR | BF_UPC_E | BF_EAN_8 | BF_ITF |
                           BF_INDUSTRIAL_25 | BF_MSI_CODE | BF_CODE_11 | BF_MATRIX_25);
}
BENCHMARK(BM_DecodeVectorDataEan13AnyFormat);

}  // namespace
