// Judging the linear formats of a 600x200 Code 128 zone, then decoding it as
// the judged format, against zbar scanning the same crop for every
// symbology it knows: the two together should cost at most zbar's scan.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "api/KJQ_CodeArea.h"
#include "decode/OnedEntryFunctions.h"
#include "decode/OnedFormatFunctions.h"
#include "falvex/BarcodeFormats.h"
#include "oned/bench/ZbarScan.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

const onedbench::Zone& Code128Zone()
{
    // The ! forces 560x160 whatever the symbol's proportions, and the border comes after the
    // resize: 560 + 2 * 20 = 600 and 160 + 2 * 20 = 200, the size the benchmark insists on.
    static const onedbench::Zone zone = onedbench::MakeZintZone(
        "-b 20 --notext --height=40 -d 'JUDGE 0123456789'",
        "-colorspace Gray -resize 560x160! -bordercolor white -border 20x20");
    return zone;
}

void BM_JudgeAndDecodeCode128Zone(benchmark::State& state)
{
    const onedbench::Zone& zone = Code128Zone();
    if (!zone.binary || zone.binary->cols() != 600 || zone.binary->rows() != 200) {
        state.SkipWithError("no 600x200 zone");
        return;
    }
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, 2.5f);
    VTRef<VTMatrix> binary = zone.binary;
    std::uint64_t judged = 0;
    bool read = false;
    for (auto _ : state) {
        std::vector<OnedFormatInfo> candidates;
        bool unusable = false;
        // The judge is offered the linear formats as a group, so nothing in the call points to
        // Code 128.
        JudgeMultiFormatOneDandDatabar(candidates, nullptr, &area, nullptr, nullptr, binary,
                                       BarcodeFormatContainer(LBF_ONED), BF_ONED, unusable);
        // The best candidate by CompareFormatInfo moves to the front; a stable sort keeps the
        // judge's order among equals.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const OnedFormatInfo& a, const OnedFormatInfo& b) { return CompareFormatInfo(a, b); });
        // If no iteration yields a candidate, judged stays 0 and the check after the loop reports
        // it.
        if (candidates.empty())
            continue;
        judged = candidates.front().format;
        DecodeUnitSettings settings;
        settings.formats = judged;
        DataBarInfo dataBar;
        // The direction with the higher score is tried first: scores {80, 60} give {0, 2}, {60,
        // 80} give {1, 2}, and a tie keeps 0.
        int passes[2] = {candidates.front().directionScore[1] > candidates.front().directionScore[0] ? 1 : 0, 2};
        VTRef<zxing::Result> result;
        DecodeOneDAndDatabarNormal(result, nullptr, nullptr, nullptr, &area, binary.get(), false, dataBar, 0, 100, 0,
                                   passes, settings);
        // Overwritten by each decode, so the check below sees the last one.
        read = result && result->getText() == "JUDGE 0123456789";
        benchmark::DoNotOptimize(result);
    }
    // The format is checked first, since decoding as a wrongly judged format would be expected to
    // fail as well.
    if (judged != BF_CODE_128)
        state.SkipWithError("the zone was not judged Code 128");
    else if (!read)
        state.SkipWithError("the zone was not read");
}
BENCHMARK(BM_JudgeAndDecodeCode128Zone)->Unit(benchmark::kMicrosecond);

void BM_ZbarScanCode128Zone(benchmark::State& state)
{
    // In zbar's configuration ZBAR_NONE stands for all symbologies, which matches a judge that is
    // not told the format.
    onedbench::RunZbarScan(state, Code128Zone().grey, zbar::ZBAR_NONE);
}
BENCHMARK(BM_ZbarScanCode128Zone)->Unit(benchmark::kMicrosecond);

}  // namespace
