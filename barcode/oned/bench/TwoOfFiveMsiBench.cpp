// Located ITF and MSI zones decoded end to end (probe rows, row extension,
// result assembly and checks), from the binarised zone and, like the peer,
// from the grey crop, against the peer reader of libzxing-dev reading the
// ITF zone with the format fixed and rotation off. zxing-cpp has no MSI
// reader, so both zones are held to its ITF read of the ITF zone (the same
// module and height, 14 characters each); each run first checks that its read
// gives the zone's text.
#include <benchmark/benchmark.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using onedbench::Zone;

const Zone& ItfZone()
{
    static const Zone zone = onedbench::MakeZintZone("-b 3 --notext --height=40 --scale=1.5 -d 12345678901234",
                                                     "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

// MSI with its modulo-10 check digit, the reader's mode without settings.
const Zone& MsiZone()
{
    static const Zone zone = onedbench::MakeZintZone(
        "-b 47 --vers=1 --notext --height=40 --scale=1.5 -d 1234567890123",
        "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

VTRef<zxing::Result> DecodeZone(const KJQ_CodeArea& area, const VTRef<VTMatrix>& binary, std::uint64_t format)
{
    KJQOnedDecoder decoder(nullptr, &area, nullptr);
    decoder.mBinImage = binary;
    decoder.mBarcodeFormat = format;
    decoder.GetFragmentDecoder(1);
    int modes[2] = {0, 1};
    return decoder.Decode(nullptr, modes, 1.0f);
}

void BM_ZoneDecode(benchmark::State& state, const Zone& (*makeZone)(), std::uint64_t format, const char* expected,
                   bool fromGrey)
{
    const Zone& zone = makeZone();
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, 3.0f);
    // From the grey crop the binarisation is part of every read, as in the peer's.
    auto binary = [&] { return fromGrey ? onedbench::Binarised(zone.grey) : zone.binary; };
    const VTRef<zxing::Result> first = DecodeZone(area, binary(), format);
    if (!first || first->getText() != expected) {
        state.SkipWithError("the zone was not read");
        return;
    }
    for (auto _ : state) {
        VTRef<zxing::Result> result = DecodeZone(area, binary(), format);
        benchmark::DoNotOptimize(result);
    }
}

BENCHMARK_CAPTURE(BM_ZoneDecode, Itf, ItfZone, BF_ITF, "12345678901234", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZoneDecode, ItfFromGrey, ItfZone, BF_ITF, "12345678901234", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZoneDecode, Msi, MsiZone, BF_MSI_CODE, "12345678901237", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ZoneDecode, MsiFromGrey, MsiZone, BF_MSI_CODE, "12345678901237", true)
    ->Unit(benchmark::kMicrosecond);

void BM_PeerReadItfZone(benchmark::State& state)
{
    const Zone& zone = ItfZone();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const ZXing::ImageView view(zone.grey.data, zone.grey.cols, zone.grey.rows, ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::ITF).setTryRotate(false);
    if (ZXing::ReadBarcode(view, hints).text() != "12345678901234") {
        state.SkipWithError("the peer did not read the zone");
        return;
    }
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PeerReadItfZone)->Unit(benchmark::kMicrosecond);

}  // namespace
