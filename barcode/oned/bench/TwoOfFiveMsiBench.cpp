// ITF and MSI zones read row by row (probe rows laid, every row's start,
// characters and stop decoded and its text assembled) against the peer
// reader of libzxing-dev reading ITF on the same crop with rotation off:
// each zone should cost at most the peer's read.
#include <benchmark/benchmark.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "oned/KJQItfIndustrialFragmentDecoder.h"
#include "oned/KJQMSICodeFragmentDecoder.h"
#include "oned/bench/ZintZone.h"
#include "oned/tests/FragmentRowFixtures.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using onedbench::Zone;

struct BenchZone {
    Zone zone;
    std::vector<int> modules;
};

const BenchZone& ItfZone()
{
    static const BenchZone z = {onedbench::MakeZintZone("-b 3 --notext --height=40 --scale=1.5 -d 12345678901234",
                                                        "-colorspace Gray -bordercolor white -border 20"),
                                onedtest::ZintModuleRuns(3, "12345678901234")};
    return z;
}

const BenchZone& MsiZone()
{
    static const BenchZone z = {
        onedbench::MakeZintZone("-b 47 --vers=1 --notext --height=40 --scale=1.5 -d 1234567890123",
                                "-colorspace Gray -bordercolor white -border 20"),
        onedtest::ZintModuleRuns(47, "1234567890123", "--vers=1")};
    return z;
}

void RunZone(benchmark::State& state, const BenchZone& z, std::uint64_t format, KJQIFragmentDecoder& fragment)
{
    if (!z.zone.binary || z.modules.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const KJQ_CodeArea area = onedbench::WholeZoneArea(z.zone, 3.0f);
    int read = 0;
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, &area, nullptr);
        decoder.mBinImage = z.zone.binary;
        decoder.mBarcodeFormat = format;
        decoder.CalcAllProbeLineRowNo();
        decoder.CreateDecodeRows(false, 0);
        for (const VTRef<KJQOnedRowDecoder>& row : decoder.mProbeRows) {
            onedtest::Segments segments = row->segments;
            if (segments.size() != z.modules.size() + 2)
                continue;
            PatternFormatInfo f;
            onedtest::NarrowAndWide(segments, z.modules, 1, f.narrowWidth, f.wideWidth);
            const onedtest::RowOutcome out = onedtest::DecodeRow(fragment, decoder, segments, f);
            read += out.assembled && out.complete;
        }
    }
    state.counters["rows read"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

void BM_ItfZoneRows(benchmark::State& state)
{
    RunZone(state, ItfZone(), BF_ITF, *ItfIndustrialFragmentDecoder);
}
BENCHMARK(BM_ItfZoneRows)->Unit(benchmark::kMicrosecond);

void BM_MsiZoneRows(benchmark::State& state)
{
    RunZone(state, MsiZone(), BF_MSI_CODE, *MSICodeFragmentDecoder);
}
BENCHMARK(BM_MsiZoneRows)->Unit(benchmark::kMicrosecond);

void RunPeer(benchmark::State& state, const BenchZone& z)
{
    if (z.zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const ZXing::ImageView view(z.zone.grey.data, z.zone.grey.cols, z.zone.grey.rows, ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::ITF).setTryRotate(false);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result);
    }
}

void BM_PeerReadItfOnItfZone(benchmark::State& state)
{
    RunPeer(state, ItfZone());
}
BENCHMARK(BM_PeerReadItfOnItfZone)->Unit(benchmark::kMicrosecond);

void BM_PeerReadItfOnMsiZone(benchmark::State& state)
{
    RunPeer(state, MsiZone());
}
BENCHMARK(BM_PeerReadItfOnMsiZone)->Unit(benchmark::kMicrosecond);

}  // namespace
