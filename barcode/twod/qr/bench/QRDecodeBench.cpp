/*
 * Times the decoding of clean module grids, with no image processing involved. The symbols come
 * from the qrencode command line tool and are made before the timed loops start, so process and
 * file costs stay out of the figures. When no grids can be made, a benchmark reports an error
 * instead of a time.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "testsupport/GridDecodeBench.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "twod/qr/Decoder.h"
#include "twod/qr/MicroQRDecoder.h"

namespace {

using veltrosan::VTRef;
using zxing::BitMatrix;

// A module grid of qrencode's output for the data; null when it fails.
VTRef<BitMatrix> qrencode(const std::string& data, const std::string& options)
{
    const std::string dir = symboltools::makeTempDir(std::string(), "qrdecode-bench-");
    if (dir.empty())
        return VTRef<BitMatrix>();
    const std::string input = symboltools::writeFile(dir, "input.bin", data);
    const std::string text = symboltools::runChecked("qrencode -t ASCII -m 0 " + options + " -r " +
                                                     symboltools::shellQuote(input) + " -o -");
    // The tool's output is already held in text, so the directory can go before parsing.
    symboltools::removeTempDir(dir);
    symboltools::Grid grid = symboltools::parseQrencodeAscii(text);
    return grid.empty() ? VTRef<BitMatrix>() : symboltools::toBitMatrix(grid);
}

// 1,000 grids cycling through versions 1..40 and the four levels.
const std::vector<VTRef<BitMatrix>>& mixedGrids()
{
    static const std::vector<VTRef<BitMatrix>> grids = [] {
        const char* levels[4] = {"L", "M", "Q", "H"};
        std::vector<VTRef<BitMatrix>> distinct;
        for (int v = 1; v <= 40; ++v) {
            std::string data = "BENCHMARK " + std::to_string(v);
            for (int i = 0; i < v * 3; ++i)
                data += static_cast<char>('A' + i % 26);
            // The level follows v % 4, so version 1 uses M and version 4 uses L. A failed version
            // is left out.
            VTRef<BitMatrix> grid = qrencode(data, "-v " + std::to_string(v) + " -l " + levels[v % 4]);
            if (grid)
                distinct.push_back(grid);
        }
        std::vector<VTRef<BitMatrix>> out;
        // Every entry is its own copy, so no two decodes work on the same matrix. Forty distinct
        // grids appear 25 times each. The empty test also prevents a modulo by zero.
        for (int i = 0; i < 1000 && !distinct.empty(); ++i)
            out.push_back(VTRef<BitMatrix>(new BitMatrix(*distinct[static_cast<std::size_t>(i) % distinct.size()])));
        return out;
    }();
    return grids;
}

void BM_DecodeThousandMixedQRGrids(benchmark::State& state)
{
    const auto& grids = mixedGrids();
    // Holds only if not one version could be encoded, as the remaining ones are repeated up to
    // 1,000.
    if (grids.size() != 1000) {
        state.SkipWithError("qrencode did not produce the grids");
        return;
    }
    symboltools::decodeEveryGrid(state, grids, [](const VTRef<BitMatrix>& grid) {
        zxing::qrcode::Decoder decoder(zxing::MM_NORMAL, false);
        return static_cast<bool>(decoder.decode(grid, false));
    });
}
BENCHMARK(BM_DecodeThousandMixedQRGrids)->Unit(benchmark::kMillisecond);

void BM_DecodeMicroQRGrid(benchmark::State& state)
{
    VTRef<BitMatrix> grid = qrencode("MICRO 42", "-M -v 4 -l M");
    if (!grid) {
        state.SkipWithError("qrencode did not produce the grid");
        return;
    }
    for (auto _ : state) {
        VTRef<zxing::DecoderResult> result;
        MicroQRDecode(result, zxing::MM_NORMAL, false, grid);
        // Keeps the compiler from dropping a decode whose result is otherwise unused.
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_DecodeMicroQRGrid);

}  // namespace
