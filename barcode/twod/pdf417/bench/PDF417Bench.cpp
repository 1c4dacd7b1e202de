/*
 * Times the PDF417 stages separately: codeword lookup, error correction, detection, and decoding
 * of sampled symbols. The symbol benchmarks draw on one shared set of rendered images, built on
 * first use, while the others make their own input. Setup stays outside the timed loop or between
 * PauseTiming and ResumeTiming. The detection and decoding runs also report how many symbols
 * succeeded, so a gain in speed can be weighed against lost reads.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

#include "TestSampler.h"
#include "ZintSymbols.h"
#include "sampling/KJQ_PDF417_ModuleSampler.h"
#include "twod/pdf417/Detector.h"
#include "twod/pdf417/ErrorCorrection.h"
#include "twod/pdf417/ModulusGF.h"
#include "twod/pdf417/PDF417CodewordDecoder.h"
#include "twod/pdf417/PDF417Common.h"
#include "twod/pdf417/PDF417ScanningDecoder.h"

using namespace zxing::pdf417;
using veltrosan::MakeRef;
using veltrosan::VTMatrix;
using veltrosan::VTRef;

namespace {

// Scales the module counts of a pattern to pixel widths; at unit 3.0 an element two modules wide
// becomes 6.0.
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
    // The stride of 43 spreads the 64 samples over the table, the last one at index 2709.
    for (int i = 0; i < 64; ++i)
        samples.push_back(widthsOf(PDF417Common::SYMBOL_TABLE[i * 43], 3.0f));
    std::size_t k = 0;
    for (auto _ : state) {
        int cluster = 0;
        int score = 0;
        // Cycling through the samples gives successive calls different patterns. DoNotOptimize
        // keeps the compiler from dropping a lookup whose result is unused.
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
        // The floor of one module keeps the last element from vanishing. A width of 12 drops to 9
        // and balances the wider first element; a width of 3 stays, so the total grows by one
        // module.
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
    // Without erasures, n check codewords can correct up to n / 2 errors, so a quarter stays well
    // within reach.
    const int errors = numEC / 4;
    // The fixed seed makes the error positions repeat from run to run.
    std::mt19937 rng(1);
    // All zeros is a valid sequence for any number of check codewords, so no encoder is needed
    // here.
    std::vector<std::pair<int, int>> clean(928, {0, 0});
    std::vector<int> positions(928);
    for (int i = 0; i < 928; ++i)
        positions[static_cast<std::size_t>(i)] = i;
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from the clean sequence again, otherwise errors from earlier iterations would
        // pile up.
        std::vector<std::pair<int, int>> received = clean;
        std::shuffle(positions.begin(), positions.end(), rng);
        // The shuffled positions are distinct and the values 1 + i are never 0, so exactly this
        // many codewords are wrong.
        for (int i = 0; i < errors; ++i)
            received[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])].first = 1 + i;
        state.ResumeTiming();
        int corrected = 0;
        ErrorCorrection ec(true);
        benchmark::DoNotOptimize(ec.decode(received, numEC, {}, corrected));
    }
}
// The arguments are the check codeword counts of levels 5 and 8, giving 16 and 128 errors.
BENCHMARK(BM_PrimeFieldCorrection)->Arg(64)->Arg(512);

// Twelve zint symbols of mixed content, sizes and levels at three pixels
// per module, each upright and turned by 180 degrees.
struct Symbol {
    VTRef<VTMatrix> image;
    std::string text;
};

const std::vector<Symbol>& symbols()
{
    // Built once, on the first call. Both symbol benchmarks call this before their loops, so
    // encoding and rendering are not timed.
    static const std::vector<Symbol> all = [] {
        std::vector<Symbol> out;
        for (int i = 0; i < 12; ++i) {
            std::string text = "PDF417 benchmark " + std::to_string(i) + ": ";
            for (int k = 0; k < 8 + 12 * i; ++k)
                text += static_cast<char>(k % 3 == 0 ? '0' + (k * 7 + i) % 10 : 'a' + (k * 5 + i) % 26);
            // Levels run from 0 to 5 and columns from 2 to 6; for i = 11 this asks for level 5 and
            // 3 columns.
            const std::string options = "-b 55 --secure=" + std::to_string(i % 6) + " --cols=" + std::to_string(2 + i % 5);
            pdf417test::Grid grid = pdf417test::trimPdf417(pdf417test::zintDump(options, text), false);
            if (grid.empty())
                continue;
            out.push_back({pdf417test::render(grid, 3, 3, 2), text});
            // Reversing the row order and then each row is a half turn. It works in place, so the
            // upright image must be rendered first.
            std::reverse(grid.begin(), grid.end());
            for (auto& row : grid)
                std::reverse(row.begin(), row.end());
            out.push_back({pdf417test::render(grid, 3, 3, 2), text});
        }
        return out;
    }();
    return all;
}

// Clones the pixels, so work on the copy cannot alter the shared symbols.
VTRef<VTMatrix> copyOf(const VTMatrix& image)
{
    return MakeRef<VTMatrix>(image.GetMat().clone());
}

// The detector on every symbol (the turned ones are found on the second search).
void BM_DetectPdf417Symbols(benchmark::State& state)
{
    const auto& all = symbols();
    std::vector<VTRef<VTMatrix>> images(all.size());
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < all.size(); ++i)
            images[i] = copyOf(*all[i].image);
        state.ResumeTiming();
        // Reset on each pass, so the counter holds the result of one pass, not a sum over
        // iterations.
        found = 0;
        for (const auto& image : images)
            found += Detector::detect(image, false, nullptr, nullptr, nullptr) ? 1 : 0;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_DetectPdf417Symbols)->Unit(benchmark::kMillisecond);

// The scanning decoder (votes, correction, bit stream, confidence) on the
// sampled symbols.
void BM_DecodePdf417Symbols(benchmark::State& state)
{
    struct Sampled {
        VTRef<VTMatrix> image;
        PDF417ScanningDecoder::Points points;
        VTRef<DetectionResult> detection;
        std::string text;
    };
    std::vector<Sampled> sampled;
    for (const Symbol& s : symbols()) {
        VTRef<VTMatrix> image = copyOf(*s.image);
        veltrosan::kjq::KJQ_PDF417_ModuleSampler sampler(nullptr);
        VTRef<PDF417DetectorResult> found;
        VTRef<zxing::PDF417DecodeInfo> info;
        std::vector<VTRef<DetectionResult>> detections =
            sampler.scan(found, image, nullptr, nullptr, nullptr, false, info);
        // Symbols that cannot be sampled are left out, so the decoded count is relative to those
        // that remain.
        if (!found || detections.empty())
            continue;
        detections.front()->getDetectionResultColumns();
        sampled.push_back({found->getBits(), found->getPoints().front(), detections.front(), s.text});
    }
    int decoded = 0;
    float score = 0;
    for (auto _ : state) {
        decoded = 0;
        score = 0;
        for (const Sampled& s : sampled) {
            // Codewords and info are new for each symbol, so nothing carries over from the
            // previous decode.
            CodewordList codewords;
            auto info = MakeRef<zxing::PDF417DecodeInfo>();
            VTRef<zxing::DecoderResult> r = PDF417ScanningDecoder::decode(s.image, s.points, s.detection, codewords,
                                                                          info, nullptr, nullptr, nullptr);
            // Only an exact text match counts; a wrong reading adds neither to the count nor to
            // the score.
            if (r && r->getText() == s.text) {
                ++decoded;
                score += r->getFinalScore();
            }
        }
    }
    state.counters["decoded"] = decoded;
    state.SetLabel("score sum " + std::to_string(static_cast<long>(score)));
}
BENCHMARK(BM_DecodePdf417Symbols)->Unit(benchmark::kMillisecond);

// A 203-codeword symbol whose level is misread as 8 (512 check codewords),
// with ambiguous cells: no reading can be corrected.
void BM_MisreadLevelOnAmbiguousSymbol(benchmark::State& state)
{
    // In numeric compaction 540 digits take 185 codewords; with the length, the mode latch and 16
    // check codewords that makes 203, or 29 rows of 7.
    const std::string text(540, '7');
    pdf417test::Grid grid = pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --secure=3 --cols=7", text), false);
    // Only entries 4 to 7 are set, the corners of the area between the start and stop patterns;
    // the first four stay null.
    PDF417ScanningDecoder::Points points(8);
    const float w = static_cast<float>(grid[0].size());
    const float bottom = static_cast<float>(2 + 3 * static_cast<int>(grid.size()) - 1);
    // The x of 19 is the margin of 2 plus the 17 modules of the start pattern, at one pixel per
    // module.
    points[4] = MakeRef<zxing::ResultPoint>(19.0f, 2.0f);
    points[5] = MakeRef<zxing::ResultPoint>(19.0f, bottom);
    points[6] = MakeRef<zxing::ResultPoint>(w - 16, 2.0f);
    points[7] = MakeRef<zxing::ResultPoint>(w - 16, bottom);
    VTRef<DetectionResult> detection = pdf417test::samplePdf417(pdf417test::render(grid, 1, 3, 2), points);
    CodewordList truth;
    auto info = MakeRef<zxing::PDF417DecodeInfo>();
    // This first decode at the true level supplies the codewords from which the votes are built.
    if (!detection || !PDF417ScanningDecoder::decode(nullptr, points, detection, truth, info, nullptr, nullptr, nullptr)) {
        state.SkipWithError("the symbol did not decode");
        return;
    }
    const int rows = detection->getBarcodeRowCount();
    // The two extra columns are the row indicators on either side; their cells get no votes here.
    const int columns = detection->getBarcodeColumnCount() + 2;
    // The matrix rows point into this vector, so it must not be resized afterwards.
    std::vector<BarcodeValue> store(static_cast<std::size_t>(rows * columns));
    PDF417ScanningDecoder::Matrix matrix;
    for (int r = 0; r < rows; ++r)
        matrix.push_back(store.data() + r * columns);
    for (std::size_t k = 0; k < truth.size(); ++k) {
        // With 7 data columns, codeword 10 lands in row 1, column 4, as column 0 is an indicator.
        BarcodeValue& cell = matrix[k / static_cast<std::size_t>(columns - 2)][static_cast<int>(k) % (columns - 2) + 1];
        for (int i = 0; i < 3; ++i)
            cell.setValue({truth[k].first, 0}, 1, 1);
        // Every twentieth cell gets two votes for a rival value against three for the true one, so
        // the truth still leads but the cell is ambiguous.
        if (k % 20 == 7)
            for (int i = 0; i < 2; ++i)
                cell.setValue({(truth[k].first + 1) % 900, 0}, 1, 1);
    }
    state.counters["codewords"] = static_cast<double>(truth.size());
    for (auto _ : state) {
        CodewordList codewords;
        zxing::PDF417DecodeInfo decodeInfo;
        // Level 8 asks for 512 check codewords, more than the 203 in the symbol. The null
        // detection result makes the votes come from the matrix.
        benchmark::DoNotOptimize(PDF417ScanningDecoder::createDecoderResult(
            nullptr, decodeInfo, codewords, rows, columns, 8, nullptr, -1, nullptr, &matrix, nullptr, nullptr, false,
            nullptr));
    }
}
BENCHMARK(BM_MisreadLevelOnAmbiguousSymbol)->Unit(benchmark::kMillisecond);

}  // namespace
