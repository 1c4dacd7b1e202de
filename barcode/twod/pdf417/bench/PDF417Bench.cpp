#include <benchmark/benchmark.h>

#include <random>

#include "twod/pdf417/ErrorCorrection.h"
#include "twod/pdf417/ModulusGF.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"

using namespace zxing::pdf417;

namespace {

std::vector<float> widthsOf(int pattern, float unit)
{
    std::vector<float> out;
    for (int w : PDF417Common::getBitCountForCodeword(pattern))
        out.push_back(static_cast<float>(w) * unit);
    return out;
}

// Exact widths: binary search of the pattern table only.
void BM_CodewordFromExactWidths(benchmark::State& state)
{
    std::vector<std::vector<float>> samples;
    for (int i = 0; i < 64; ++i)
        samples.push_back(widthsOf(PDF417Common::SYMBOL_TABLE[i * 43], 3.0f));
    std::size_t k = 0;
    for (auto _ : state) {
        int cluster = 0;
        int score = 0;
        benchmark::DoNotOptimize(PDF417CodewordDecoder::getCodeword(samples[k++ % samples.size()], cluster, &score, true));
    }
}
BENCHMARK(BM_CodewordFromExactWidths);

// Widths one module off: the nearest-pattern scan over all rows.
void BM_CodewordFromDistortedWidths(benchmark::State& state)
{
    std::vector<std::vector<float>> samples;
    for (int i = 0; i < 64; ++i) {
        std::vector<float> w = widthsOf(PDF417Common::SYMBOL_TABLE[i * 43], 3.0f);
        w[0] += 3.0f;
        w[7] = std::max(3.0f, w[7] - 3.0f);
        samples.push_back(w);
    }
    std::size_t k = 0;
    for (auto _ : state) {
        int cluster = 0;
        int score = 0;
        benchmark::DoNotOptimize(PDF417CodewordDecoder::getCodeword(samples[k++ % samples.size()], cluster, &score, true));
    }
}
BENCHMARK(BM_CodewordFromDistortedWidths);

// Correction of a 928-codeword sequence at the largest error-correction level.
void BM_PrimeFieldCorrection(benchmark::State& state)
{
    const int numEC = static_cast<int>(state.range(0));
    const int errors = numEC / 4;
    std::mt19937 rng(1);
    std::vector<std::pair<int, int>> clean(928, {0, 0});
    std::vector<int> positions(928);
    for (int i = 0; i < 928; ++i)
        positions[static_cast<std::size_t>(i)] = i;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::pair<int, int>> received = clean;
        std::shuffle(positions.begin(), positions.end(), rng);
        for (int i = 0; i < errors; ++i)
            received[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])].first = 1 + i;
        state.ResumeTiming();
        int corrected = 0;
        ErrorCorrection ec(true);
        benchmark::DoNotOptimize(ec.decode(received, numEC, {}, corrected));
    }
}
BENCHMARK(BM_PrimeFieldCorrection)->Arg(64)->Arg(512);

}  // namespace
