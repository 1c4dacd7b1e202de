// Decoding a located GS1 DataBar Expanded Stacked zone of three symbol rows
// against zbar's scan of the same grey crop: ours should cost at most as
// much as zbar's.
#include <benchmark/benchmark.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/bench/ZbarScan.h"
#include "oned/bench/ZintZone.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

const onedbench::Zone& StackedZone()
{
    // One pair a row: three symbol rows for these six characters.
    static const onedbench::Zone zone =
        onedbench::MakeZintZone("-b 81 --cols=1 --scale=1 -d '[01]90012345678908[3103]001750'",
                                "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

void BM_ExpandedStackedZoneDecode(benchmark::State& state)
{
    const onedbench::Zone& zone = StackedZone();
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, 2.0f);
    int modes[2] = {0, 1};
    bool read = true;
    for (auto _ : state) {
        KJQDataBarExpandedStackedDecoder decoder(nullptr, &area, nullptr);
        decoder.mBinImage = zone.binary;
        decoder.mBarcodeFormat = BF_GS1_DATABAR_EXPANDED_STACKED;
        decoder.mFragmentDecoder = DatabarExpandedFragmentDecoder;
        VTRef<zxing::Result> result = decoder.Decode(nullptr, modes, 1.0f);
        read = read && result && result->getText() == "0190012345678908" "3103001750";
        benchmark::DoNotOptimize(result);
    }
    if (!read)
        state.SkipWithError("the zone was not read");
}
BENCHMARK(BM_ExpandedStackedZoneDecode)->Unit(benchmark::kMillisecond);

void BM_ZbarScanExpandedStackedZone(benchmark::State& state)
{
    onedbench::RunZbarScan(state, StackedZone().grey, zbar::ZBAR_DATABAR_EXP);
}
BENCHMARK(BM_ZbarScanExpandedStackedZone)->Unit(benchmark::kMillisecond);

}  // namespace
