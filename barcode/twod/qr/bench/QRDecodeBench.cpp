#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "twod/qr/Decoder.h"
#include "twod/qr/MicroQRDecoder.h"

namespace {

using veltrosan::VTRef;
using zxing::BitMatrix;

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> chunk{};
    std::size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        output.append(chunk.data(), n);
    pclose(pipe);
    return output;
}

// A module grid from "qrencode -t ASCII -m 0" ("##" dark, "  " light).
VTRef<BitMatrix> qrencode(const std::string& data, const std::string& options)
{
    char pattern[] = "/tmp/qrdecode-bench-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0)
        return VTRef<BitMatrix>();
    close(fd);
    std::ofstream(pattern, std::ios::binary) << data;
    std::string text = run("qrencode -t ASCII -m 0 " + options + " -r '" + pattern + "' -o -");
    std::remove(pattern);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    if (lines.empty())
        return VTRef<BitMatrix>();
    int dimension = static_cast<int>(lines.size());
    VTRef<BitMatrix> grid(new BitMatrix(dimension));
    for (int y = 0; y < dimension; ++y)
        for (int x = 0; x < dimension && 2 * x < static_cast<int>(lines[static_cast<std::size_t>(y)].size()); ++x)
            if (lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(2 * x)] == '#')
                grid->set(x, y);
    return grid;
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
            VTRef<BitMatrix> grid = qrencode(data, "-v " + std::to_string(v) + " -l " + levels[v % 4]);
            if (grid)
                distinct.push_back(grid);
        }
        std::vector<VTRef<BitMatrix>> out;
        for (int i = 0; i < 1000 && !distinct.empty(); ++i)
            out.push_back(VTRef<BitMatrix>(new BitMatrix(*distinct[static_cast<std::size_t>(i) % distinct.size()])));
        return out;
    }();
    return grids;
}

void BM_DecodeThousandMixedQRGrids(benchmark::State& state)
{
    const auto& grids = mixedGrids();
    if (grids.size() != 1000) {
        state.SkipWithError("qrencode did not produce the grids");
        return;
    }
    for (auto _ : state) {
        int decoded = 0;
        for (const auto& grid : grids) {
            zxing::qrcode::Decoder decoder(zxing::MM_NORMAL, false);
            if (decoder.decode(grid, false))
                ++decoded;
        }
        if (decoded != 1000) {
            state.SkipWithError("a grid failed to decode");
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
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
        benchmark::DoNotOptimize(result.get());
    }
}
BENCHMARK(BM_DecodeMicroQRGrid);

}  // namespace
