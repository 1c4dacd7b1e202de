/*
 * Measures Data Matrix decoding on grids produced by the external dmtxwrite tool. distinctGrids
 * builds them once on first use and both benchmarks share them, so the tool runs before the timed
 * loops. One benchmark cycles through a mix of sizes, the other repeats the 144 x 144 symbol; when
 * the tool yields too little, they report an error instead of a time.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "testsupport/DmtxPreview.h"
#include "testsupport/GridDecodeBench.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "twod/datamatrix/DMVersion.h"
#include "twod/datamatrix/Decoder.h"

namespace {

using veltrosan::VTRef;
using zxing::BitMatrix;
using zxing::datamatrix::DMVersion;

// dmtxwrite's module grid of an ASCII-encoded message; null when it fails.
VTRef<BitMatrix> dmtxwrite(const std::string& data, int rows, int columns)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "dmdecode-bench-");
    if (dir.empty())
        return VTRef<BitMatrix>();
    const std::string input = symboltools::writeFile(dir, "input.bin", data);
    bool ok = false;
    const std::string preview = symboltools::run("dmtxwrite -p -e a -s " + std::to_string(rows) + "x" +
                                                     std::to_string(columns) + " " + symboltools::shellQuote(input),
                                                 &ok);
    symboltools::removeTempDir(dir);
    symboltools::Grid grid = symboltools::parseDmtxPreview(preview);
    // An empty preview fails on the row count before grid[0] is touched. A grid of another size
    // than the one asked for also gives null.
    if (!ok || static_cast<int>(grid.size()) != rows || static_cast<int>(grid[0].size()) != columns)
        return VTRef<BitMatrix>();
    return symboltools::toBitMatrix(grid);
}

// One grid per size dmtxwrite makes (squares 10 x 10 to 144 x 144 and the
// six rectangles), each about three quarters full of letters and digit
// pairs.
const std::vector<VTRef<BitMatrix>>& distinctGrids()
{
    static const std::vector<VTRef<BitMatrix>> grids = [] {
        std::vector<VTRef<BitMatrix>> out;
        for (const VTRef<DMVersion>& v : DMVersion::getVersions()) {
            int data = 0;
            for (const auto& block : v->getECBlocks()->getECBlocks())
                data += block->getCount() * block->getDataCodewords();
            std::string text;
            // The limit counts characters, not codewords: ASCII encodation packs a digit pair into
            // one codeword, so AB12DE15 has 8 characters but takes 6 codewords. The text therefore
            // stays within the symbol's data capacity.
            for (int i = 0; static_cast<int>(text.size()) < data * 3 / 4; ++i)
                text += i % 3 == 2 ? std::to_string(10 + i % 90) : std::string(1, static_cast<char>('A' + i % 26));
            VTRef<BitMatrix> grid = dmtxwrite(text, v->getSymbolSizeRows(), v->getSymbolSizeColumns());
            if (grid)
                out.push_back(grid);
        }
        return out;
    }();
    return grids;
}

// 1,000 decodes cycling through the sizes.
void BM_DecodeThousandMixedDataMatrixGrids(benchmark::State& state)
{
    const auto& distinct = distinctGrids();
    if (distinct.size() < 30) {
        state.SkipWithError("dmtxwrite did not produce the grids");
        return;
    }
    std::vector<VTRef<BitMatrix>> grids;
    // Each entry is its own copy, so the list holds 1,000 separate matrices rather than repeated
    // handles to a few.
    for (std::size_t i = 0; i < 1000; ++i)
        grids.push_back(VTRef<BitMatrix>(new BitMatrix(*distinct[i % distinct.size()])));
    symboltools::decodeEveryGrid(state, grids, [](const VTRef<BitMatrix>& grid) {
        zxing::datamatrix::Decoder decoder(zxing::MM_NORMAL);
        return static_cast<bool>(decoder.decode(grid));
    });
}
BENCHMARK(BM_DecodeThousandMixedDataMatrixGrids)->Unit(benchmark::kMillisecond);

// The largest symbol: ten interleaved blocks.
void BM_DecodeLargestDataMatrixGrid(benchmark::State& state)
{
    const auto& distinct = distinctGrids();
    VTRef<BitMatrix> largest;
    for (const auto& grid : distinct)
        if (!largest || grid->getHeight() * grid->getWidth() > largest->getHeight() * largest->getWidth())
            largest = grid;
    // If the tool failed on the big size, the largest grid left would be a smaller one and would
    // be timed under the wrong name.
    if (!largest || largest->getHeight() != 144) {
        state.SkipWithError("dmtxwrite did not produce the 144 x 144 grid");
        return;
    }
    for (auto _ : state) {
        // The decoder is built inside the loop, so its construction is part of the time. MM_BOTH
        // costs no second pass as long as the upright reading succeeds.
        zxing::datamatrix::Decoder decoder(zxing::MM_BOTH);
        VTRef<zxing::DecoderResult> result = decoder.decode(largest);
        if (!result) {
            state.SkipWithError("the grid failed to decode");
            return;
        }
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_DecodeLargestDataMatrixGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
