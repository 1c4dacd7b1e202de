// Probing 32 rows and their module statistics over a binarised 1200 x 300
// EAN-13 zone, against zbar scanning the same image: the rows and the
// statistics should cost at most a quarter of zbar's scan, their preparation
// (noise filter, start and stop points) with the alignment at most half.
#include <benchmark/benchmark.h>

#include <zbar.h>

#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ImageProcess.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/bench/ZbarScan.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using onedbench::Zone;

const Zone& Ean13Zone()
{
    // The border is added before the resize, so the quiet zone is stretched along with the bars.
    // The point filter copies the nearest pixel and makes no new grey levels at the edges, and the
    // ! forces exactly 1200x300.
    static const Zone zone = onedbench::MakeZintZone(
        "-b 13 --notext --scale=2 -d 590123412345",
        "-colorspace Gray -bordercolor white -border 20 -filter point -resize 1200x300!");
    return zone;
}

void BM_ProbeRowsAndModuleStatistics(benchmark::State& state)
{
    const Zone& zone = Ean13Zone();
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, nullptr);
        decoder.mBinImage = zone.binary;
        decoder.mBarcodeFormat = BF_EAN_13;
        // Rows 20, 28 and so on up to 20 + 31 * 8 = 268, all inside the 300 rows of the zone.
        for (int i = 0; i < 32; ++i)
            decoder.mProbeLineRowNos.push_back(20 + i * 8);
        // The order matters: rows are cut at the listed row numbers, the statistics are taken over
        // those rows, and the average is read from the statistics.
        decoder.CreateDecodeRows(false, 0);
        decoder.StatisticOnedModuleSize(true, &decoder.mModuleSizeStatus, false, nullptr, false);
        benchmark::DoNotOptimize(decoder.GetAverModuleSize(-1, -1));
    }
}
BENCHMARK(BM_ProbeRowsAndModuleStatistics)->Unit(benchmark::kMicrosecond);

// Runs the preparation steps one by one instead of calling Decode, so the setup they rely on
// (format, length, pattern tables, row numbers) is done here and is part of the time.
void BM_RowPreparationAndAlignment(benchmark::State& state)
{
    const Zone& zone = Ean13Zone();
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const int w = zone.binary->cols();
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, static_cast<float>(w) / 135.0f);
    int found = 0;
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, &area, nullptr);
        decoder.mBinImage = zone.binary;
        decoder.mBarcodeFormat = BF_EAN_13;
        // Starts at the full width, so that a different value after the alignment shows that it
        // took a length from the guards found.
        decoder.mNormalizeLength = w;
        KJQIFragmentDecoder* fragment = decoder.GetFragmentDecoder(1);
        fragment->GetPatternTab(decoder.mPatternTable, false, false);
        fragment->GetPatternTab(decoder.mSecondPatternTable, true, false);
        for (int i = 0; i < 32; ++i)
            decoder.mProbeLineRowNos.push_back(20 + i * 8);
        // Finds the start and stop points that the alignment in the next call works from.
        decoder.StatisticProbeLineStartEndPattern(false, false);
        decoder.AlignProbeRowsStartEndPatten(false);
        found = decoder.mNormalizeLength;
        benchmark::DoNotOptimize(found);
    }
    // Still 1200 after the last iteration means the alignment changed nothing, so the time would
    // not stand for the intended work.
    if (found == w)
        state.SkipWithError("no row found both guards");
}
BENCHMARK(BM_RowPreparationAndAlignment)->Unit(benchmark::kMicrosecond);

void BM_ZbarScan(benchmark::State& state)
{
    // Only EAN-13 is asked for, the format the decoder above is fixed to.
    onedbench::RunZbarScan(state, Ean13Zone().grey, zbar::ZBAR_EAN13);
}
BENCHMARK(BM_ZbarScan)->Unit(benchmark::kMicrosecond);

}  // namespace
