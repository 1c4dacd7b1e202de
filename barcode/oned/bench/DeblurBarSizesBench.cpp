// Module counts of a blurred EAN-13 row (59 segments, 3 px a module, blur
// of 0.8 module) against the segmentation of the same row, which every
// deblur attempt follows. Goals: one assignment costs at most 20 times the
// segmentation, and with the EAN-13 target (character matching and
// correction) at most 1.5 times the assignment without one.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "decode/DecodeUnitSettings.h"
#include "oned/OneD_Debluring.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const onedbench::Zone& BlurredRow()
{
    static const onedbench::Zone zone = onedbench::MakeZintZone(
        "-b 13 --notext --noquietzones --height=20 --scale=5 -d 501234567890",
        "-colorspace Gray -bordercolor white -border 40x0 -filter Box -resize 30% -blur 0x2.4 -depth 8");
    return zone;
}

// One assignment of the row; with a target format it also matches and
// corrects the characters and builds per-character results.
void RunDeBlurOneD(benchmark::State& state, std::uint64_t target)
{
    const onedbench::Zone& zone = BlurredRow();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    OneD_Debluring deblur(MakeRef<VTMatrix>(zone.grey));
    deblur.SplitBarSegments(false);
    if (deblur.segments.size() != 60) {
        state.SkipWithError("the row did not give 59 segments");
        return;
    }
    std::vector<OnedFormatInfo> infos(1);
    infos[0].format = target;
    infos[0].directionScore[0] = 80;
    deblur.formatInfos = &infos;
    deblur.targetFormat = target;
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
    std::vector<DeblurResultBar> bars;
    DecodeUnitSettings settings;
    for (auto _ : state) {
        deblur.SplitBarSegments(true);
        int wideNarrow = 0;
        int moduleSize = 0;
        benchmark::DoNotOptimize(
            deblur.DeBlurOneD(nullptr, wideNarrow, units, candidates, bars, moduleSize, &settings, -1));
        benchmark::DoNotOptimize(bars.data());
    }
}

void BM_DeBlurOneD(benchmark::State& state)
{
    RunDeBlurOneD(state, 0);
}
BENCHMARK(BM_DeBlurOneD)->Unit(benchmark::kMicrosecond);

// Goal: within 1.5 times BM_DeBlurOneD.
void BM_DeBlurOneDTargetEan13(benchmark::State& state)
{
    RunDeBlurOneD(state, kDeblurEan13);
}
BENCHMARK(BM_DeBlurOneDTargetEan13)->Unit(benchmark::kMicrosecond);

void BM_SplitBarSegmentsSameRow(benchmark::State& state)
{
    const onedbench::Zone& zone = BlurredRow();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    auto row = MakeRef<VTMatrix>(zone.grey);
    for (auto _ : state) {
        OneD_Debluring deblur(row);
        deblur.SplitBarSegments(false);
        benchmark::DoNotOptimize(deblur.segments.data());
    }
}
BENCHMARK(BM_SplitBarSegmentsSameRow)->Unit(benchmark::kMicrosecond);

}  // namespace
