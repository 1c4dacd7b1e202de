// Module counts of a blurred EAN-13 row (59 segments, 3 px a module, blur
// of 0.8 module) against the segmentation of the same row, which every
// deblur attempt follows, and against the ordinary decode of the sharp
// row. Goals: one assignment costs at most 20 times the ordinary decode,
// and with the EAN-13 target (character matching and correction) at most
// 1.5 times the assignment without one.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/CImageParameters.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/OnedRowSegments.h"
#include "decode/OnedSingleRow.h"
#include "decode/tests/BandMiddleRow.h"
#include "falvex/BarcodeFormats.h"
#include "oned/OneD_Debluring.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const char* const kEan13Row = "-b 13 --notext --noquietzones --height=20 --scale=5 -d 501234567890";

const onedbench::Zone& BlurredRow()
{
    static const onedbench::Zone zone = onedbench::MakeZintZone(
        kEan13Row, "-colorspace Gray -bordercolor white -border 40x0 -filter Box -resize 30% -blur 0x2.4 -depth 8");
    return zone;
}

const onedbench::Zone& SharpRow()
{
    static const onedbench::Zone zone = onedbench::MakeZintZone(
        kEan13Row, "-colorspace Gray -bordercolor white -border 40x0 -filter Box -resize 30% -depth 8");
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

// The ordinary single-row decode of the same symbol, sharp: the yardstick of
// BM_DeBlurOneD (goal: within 20 times this).
void BM_DecodeOneDSharpRow(benchmark::State& state)
{
    const onedbench::Zone& zone = SharpRow();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const std::vector<int> widths = decodetest::MiddleRowWidths(zone.grey);
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(BF_EAN_13));
    DecodeUnitSettings settings;
    settings.formats = BF_EAN_13;
    std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
    int total = 0;
    // Pixel rows are decoded with the narrow width scaled to 10, as the
    // driver's extracted lines are.
    RowToSegmentsForExtractedLines(widths, segments, total, 10);
    std::vector<OnedFormatInfo> candidates;
    if (!decodeOneD(segments, total, &params, false, nullptr, {}, false, candidates, settings, 10)) {
        state.SkipWithError("the sharp row did not read");
        return;
    }
    for (auto _ : state) {
        candidates.clear();
        benchmark::DoNotOptimize(
            decodeOneD(segments, total, &params, false, nullptr, {}, false, candidates, settings, 10));
    }
}
BENCHMARK(BM_DecodeOneDSharpRow)->Unit(benchmark::kMicrosecond);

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
