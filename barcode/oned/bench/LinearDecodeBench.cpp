// Decoding located, binarised EAN-13 and Code 128 zones end to end (probe
// rows, extension, result assembly and bounds), against the peer reader of
// libzxing-dev on the same crops with the format fixed and rotation off: the
// decode should cost at most as much as the peer's read.
#include <benchmark/benchmark.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using onedbench::Zone;

// The zone is made on the first call, ahead of the timed loops, and both EAN-13 benchmarks then
// read the same crop.
const Zone& Ean13Zone()
{
    static const Zone zone = onedbench::MakeZintZone("-b 13 --notext --height=40 --scale=1.5 -d 590123412345",
                                                     "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

const Zone& Code128Zone()
{
    static const Zone zone = onedbench::MakeZintZone("-b 20 --notext --height=40 --scale=1.5 -d 'Linear 128 read'",
                                                     "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

// Times construction, setup and decode together: a new decoder for each iteration keeps results of
// one read from helping the next. An empty zone ends the run before the loop, as there is no image
// to decode.
void RunDecode(benchmark::State& state, const Zone& zone, std::uint64_t format, const char* expected)
{
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, 3.0f);
    int modes[2] = {0, 1};
    bool read = true;
    for (auto _ : state) {
        KJQOnedDecoder decoder(nullptr, &area, nullptr);
        decoder.mBinImage = zone.binary;
        decoder.mBarcodeFormat = format;
        // The call is given no format, so mBarcodeFormat is set before it. Its return value is not
        // needed here; Decode runs on the same decoder afterwards.
        decoder.GetFragmentDecoder(1);
        VTRef<zxing::Result> result = decoder.Decode(nullptr, modes, 1.0f);
        // A null result is caught before getText is called, and one wrong or missing read keeps
        // the flag false for the rest of the run.
        read = read && result && result->getText() == expected;
        benchmark::DoNotOptimize(result);
    }
    if (!read)
        state.SkipWithError("the zone was not read");
}

// The peer starts from the grey crop and binarises it itself, while RunDecode is handed the
// binarised image; the peer's time therefore includes that step.
void RunPeer(benchmark::State& state, const Zone& zone, ZXing::BarcodeFormat format)
{
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    // The view only points at the pixels, which the static zone keeps alive. No row stride is
    // given, so rows are taken to lie cols bytes apart, as in a continuous cv::Mat.
    const ZXing::ImageView view(zone.grey.data, zone.grey.cols, zone.grey.rows, ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(format).setTryRotate(false);
    bool read = true;
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        // Only validity is checked here; the text is not compared as it is in RunDecode.
        read = read && result.isValid();
        benchmark::DoNotOptimize(result);
    }
    if (!read)
        state.SkipWithError("the peer did not read the zone");
}

void BM_LinearDecodeEan13(benchmark::State& state)
{
    // The symbol is made from 12 digits and zint appends the check digit: 17 + 3 * 22 = 83, so 7
    // fills up to 90 and the text ends in 7.
    RunDecode(state, Ean13Zone(), BF_EAN_13, "5901234123457");
}
BENCHMARK(BM_LinearDecodeEan13)->Unit(benchmark::kMicrosecond);

void BM_PeerReadBarcodeEan13(benchmark::State& state)
{
    RunPeer(state, Ean13Zone(), ZXing::BarcodeFormat::EAN13);
}
BENCHMARK(BM_PeerReadBarcodeEan13)->Unit(benchmark::kMicrosecond);

void BM_LinearDecodeCode128(benchmark::State& state)
{
    RunDecode(state, Code128Zone(), BF_CODE_128, "Linear 128 read");
}
BENCHMARK(BM_LinearDecodeCode128)->Unit(benchmark::kMicrosecond);

void BM_PeerReadBarcodeCode128(benchmark::State& state)
{
    RunPeer(state, Code128Zone(), ZXing::BarcodeFormat::Code128);
}
BENCHMARK(BM_PeerReadBarcodeCode128)->Unit(benchmark::kMicrosecond);

}  // namespace
