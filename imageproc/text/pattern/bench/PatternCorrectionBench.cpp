// Cost of correcting one recognised line: a machine-readable-zone line of
// 44 characters with two look-alike characters, a short line of a dated
// pattern, a line whose 40-character leaf between two fixed characters
// fits none of its strings, and a line of one repeated character read in
// relative mode against a pattern of that character around a separator the
// line lacks, each against its corrector.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "falvex/VTRegExCorrector.h"

using namespace veltrosan;

namespace {

RecognitionResult damagedLine(std::string text, const std::vector<std::pair<int, char>>& damage)
{
    RecognitionResult line;
    for (char c : text)
        line.chars.push_back(RecognitionCharResult{{c}, {90}});
    for (const auto& d : damage) {
        RecognitionCharResult& c = line.chars[d.first];
        c.characters.insert(c.characters.begin(), d.second);
        c.scores.push_back(60);
    }
    return line;
}

void runCorrection(benchmark::State& state, const std::string& pattern, const RecognitionResult& line,
                   bool absolute = true)
{
    VTRegExCorrector corrector;
    std::vector<int> counts;
    corrector.SetRegExStr(pattern, counts);
    std::vector<UnMatchRegExCharPositionInfo> items;
    for (auto _ : state) {
        corrector.currentIndex = -1;
        items.clear();
        benchmark::DoNotOptimize(corrector.ExecuteCorrection(line, items, absolute));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CorrectMachineReadableZoneLine(benchmark::State& state)
{
    static const RecognitionResult line =
        damagedLine("L898902C36UTO7408122F1204159ZE184226B<<<<<10", {{12, '0'}, {15, 'O'}});
    runCorrection(state, "[A-Z0-9<]{9}\\d[A-Z<]{3}\\d{7}[MF<]\\d{7}[A-Z0-9<]{14}\\d{2}", line);
}
BENCHMARK(BM_CorrectMachineReadableZoneLine)->Unit(benchmark::kMicrosecond);

void BM_CorrectDatedLine(benchmark::State& state)
{
    static const RecognitionResult line = damagedLine("LOT A1234 EXP 2O27-O7", {{15, '0'}, {18, '0'}});
    runCorrection(state, "LOT [A-Z]\\d{4} EXP \\d{4}-[(1-12)]", line);
}
BENCHMARK(BM_CorrectDatedLine)->Unit(benchmark::kMicrosecond);

void BM_CorrectLongUnfitLeaf(benchmark::State& state)
{
    static const RecognitionResult line = damagedLine("1" + std::string(40, '0') + "2", {});
    runCorrection(state,
                  "1(ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN|BCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNO)2", line);
}
BENCHMARK(BM_CorrectLongUnfitLeaf)->Unit(benchmark::kMicrosecond);

void BM_CorrectRepeatedCharacterLine(benchmark::State& state)
{
    static const RecognitionResult line = damagedLine(std::string(18, 'A'), {});
    runCorrection(state, std::string(9, 'A') + "X" + std::string(9, 'A'), line, false);
}
BENCHMARK(BM_CorrectRepeatedCharacterLine)->Unit(benchmark::kMillisecond);

}  // namespace
