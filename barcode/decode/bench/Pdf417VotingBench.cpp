/*
 * Benchmarks two ways of getting the text of one PDF417 symbol: voting over several partial
 * codeword tables and decoding the winner, and a complete scanning decode of the rendered image.
 * Both draw on one lazily built fixture, so they work on the same image and must reproduce the
 * same text. Fixture building and grid sampling happen before the timed loops. A fixture that
 * could not be read is recognised by its empty list of reads, and a wrong text ends a run with an
 * error instead of giving a time.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "Pdf417GridDecoding.h"
#include "TestSampler.h"
#include "decode/KJQBarcodeDecoder.h"
#include "twod/common/DecoderResult.h"

// Goal: voting 8 reads of a 20-row symbol and decoding the combined table
// at most 1.0x one scanning decode of that symbol.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using zxing::PDF417DecodeInfo;
using zxing::pdf417::BarcodeValue;
using zxing::pdf417::PDF417ScanningDecoder;

// The fixture shared by both benchmarks. An empty reads list marks a failed set-up, and the other
// fields must not be relied on in that case.
struct Symbol {
    pdf417test::Grid grid;
    VTRef<VTMatrix> image;
    std::string text;
    int rows = 0;
    int columns = 0;
    int level = 0;
    std::vector<VTRef<PDF417DecodeInfo>> reads;
};

// Built on the first call and kept for the life of the process, so whichever benchmark runs first
// pays for it, ahead of its timed loop.
const Symbol& TwentyRows()
{
    static const Symbol symbol = [] {
        Symbol s;
        s.text = std::string("Eight reads of one symbol, each losing a band of rows: ") + std::string(90, '5');
        s.grid = pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --secure=2 --cols=6 --rows=20", s.text), false);
        pdf417test::Decoded clean = pdf417test::decodeGrid(s.grid, false);
        if (!clean.result)
            return s;
        s.image = pdf417test::render(s.grid, 1, 3, 2);
        s.rows = clean.detection->getBarcodeRowCount();
        s.columns = clean.detection->getBarcodeColumnCount();
        s.level = clean.detection->getBarcodeECLevel();
        // Each read starts from the clean read's metadata, gets tables of the full size and then
        // receives the clean cells except for its missing rows.
        for (int k = 0; k < 8; ++k) {
            auto read = MakeRef<PDF417DecodeInfo>(*clean.info);
            // The two extra columns are the left and right row indicators that flank the data
            // columns in PDF417.
            read->allocate(s.rows, s.columns + 2);
            read->rowCount = s.rows;
            read->columnCount = s.columns;
            for (int r = 0; r < s.rows; ++r) {
                // Rows drop out in pairs, repeating every 16 rows. With 20 rows, read 0 lacks rows
                // 0, 1, 16 and 17, while read 7 lacks only 14 and 15. Each row is therefore
                // missing from exactly one read and present in the other seven.
                if (r / 2 % 8 == k)
                    continue;
                for (int c = 0; c < s.columns + 2; ++c) {
                    read->candidateRows[r][c] = clean.info->candidateRows[r][c];
                    read->positionRows[r][c] = clean.info->positionRows[r][c];
                }
            }
            s.reads.push_back(read);
        }
        return s;
    }();
    return symbol;
}

void BM_VoteAndDecodeCombined(benchmark::State& state)
{
    Symbol s = TwentyRows();
    if (s.reads.empty()) {
        state.SkipWithError("the symbol did not read");
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop so that every iteration votes into new arrays and no earlier
        // result is reused.
        VTArrayRef<BarcodeValue*> rows;
        VTArrayRef<BarcodeValue> cells;
        KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(rows, cells, s.reads, s.rows, s.columns + 2, 0);
        PDF417ScanningDecoder::Matrix matrix(rows->begin(), rows->end());
        PDF417DecodeInfo table;
        zxing::pdf417::CodewordList codewords;
        VTRef<zxing::DecoderResult> r = PDF417ScanningDecoder::createDecoderResult(
            s.image, table, codewords, s.rows, s.columns + 2, s.level, nullptr, -1, nullptr, &matrix, nullptr,
            nullptr, false, nullptr);
        // Comparing the text keeps a fast but wrong decode from being reported as a valid time.
        if (!r || r->getText() != s.text) {
            state.SkipWithError("the combined table did not decode");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_VoteAndDecodeCombined)->Unit(benchmark::kMicrosecond);

// The reference: one scanning decode of the clean symbol, sampled once
// outside the loop.
void BM_ScanningDecodeOfTheSymbol(benchmark::State& state)
{
    const Symbol& s = TwentyRows();
    if (s.reads.empty()) {
        state.SkipWithError("the symbol did not read");
        return;
    }
    // Indicator corners of the grid as decodeGrid renders it (quiet zone 2,
    // three pixel rows per row).
    const float w = static_cast<float>(s.grid[0].size());
    // The last pixel row of the symbol: a grid of 20 rows gives 2 + 60 - 1 = 61.
    const float bottom = static_cast<float>(2 + 3 * static_cast<int>(s.grid.size()) - 1);
    PDF417ScanningDecoder::Points points(8);
    // With one pixel per module, x = 2 + 17 = 19 lies just past the 17-module start pattern, and w
    // - 16 = 2 + w - 18 is where the 18-module stop pattern begins.
    points[4] = MakeRef<zxing::ResultPoint>(19.0f, 2.0f);
    points[5] = MakeRef<zxing::ResultPoint>(19.0f, bottom);
    points[6] = MakeRef<zxing::ResultPoint>(w - 16, 2.0f);
    points[7] = MakeRef<zxing::ResultPoint>(w - 16, bottom);
    const VTRef<zxing::pdf417::DetectionResult> detection = pdf417test::samplePdf417(s.image, points);
    if (!detection) {
        state.SkipWithError("the symbol did not sample");
        return;
    }
    for (auto _ : state) {
        // The codeword list and the decode info are outputs, so each iteration gets new ones,
        // while the sampled detection is reused.
        zxing::pdf417::CodewordList codewords;
        auto info = MakeRef<PDF417DecodeInfo>();
        VTRef<zxing::DecoderResult> r =
            PDF417ScanningDecoder::decode(s.image, points, detection, codewords, info, nullptr, nullptr, nullptr);
        if (!r || r->getText() != s.text) {
            state.SkipWithError("the symbol did not decode");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ScanningDecodeOfTheSymbol)->Unit(benchmark::kMicrosecond);

}  // namespace
