// The row extension over a 16-row Code 128 zone of 20 characters, against
// the peer reader of libzxing-dev on the same crop with the format fixed and
// rotation off: the extension should cost at most as much as the peer's read.
#include <benchmark/benchmark.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <opencv2/imgcodecs.hpp>

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VT_ImageProcess.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/bench/ZintZone.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using onedbench::Zone;

const Zone& Code128Zone()
{
    // The single quotes keep the text, spaces included, as one -d argument.
    static const Zone zone = onedbench::MakeZintZone(
        "-b 20 --notext --height=40 --scale=1.5 -d 'Row extension 20 ch'",
        "-colorspace Gray -bordercolor white -border 20");
    return zone;
}

// Makes ExtendAndDecode callable from the benchmark: the using-declaration brings the base member
// into the public part of this struct, with no change to what it does.
struct Extension : KJQOnedDecoder {
    Extension(const KJQ_CodeArea* area) : KJQOnedDecoder(nullptr, area, nullptr) {}
    using KJQOnedDecoder::ExtendAndDecode;
};

void BM_RowExtension(benchmark::State& state)
{
    const Zone& zone = Code128Zone();
    if (!zone.binary) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    const int w = zone.binary->cols();
    const KJQ_CodeArea area = onedbench::WholeZoneArea(zone, 3.0f);
    bool complete = true;
    for (auto _ : state) {
        // The setup up to ResumeTiming is left out of the time. It is repeated for each iteration
        // because the extension works on the decoder's own rows and needs them undecoded.
        state.PauseTiming();
        Extension decoder(&area);
        decoder.mBinImage = zone.binary;
        decoder.mBarcodeFormat = BF_CODE_128;
        decoder.mNormalizeLength = w;
        KJQIFragmentDecoder* fragment = decoder.GetFragmentDecoder(1);
        fragment->GetPatternTab(decoder.mPatternTable, false, false);
        decoder.ResetAllDecodeInfo(false);
        decoder.CalcAllProbeLineRowNo();
        // Caps the work at the first 16 rows: 24 row numbers become 16, while 10 stay 10, as a
        // plain resize to 16 would add rows numbered 0.
        if (decoder.mProbeLineRowNos.size() > 16)
            decoder.mProbeLineRowNos.resize(16);
        // Start and stop points come first, then the alignment that uses them, then the order in
        // which the rows are to be taken; the extension expects rows prepared this way.
        decoder.StatisticProbeLineStartEndPattern(false, false);
        decoder.AlignProbeRowsStartEndPatten(false);
        decoder.AdjustAllDecodeRowsOrder();
        state.ResumeTiming();
        benchmark::DoNotOptimize(decoder.ExtendAndDecode(false));
        // One incomplete extension keeps the flag false to the end, so a quick run that left units
        // undecoded is reported as an error and not as a good time.
        complete = complete && decoder.IsDecodeComplete();
        // Set anew in each iteration, so the report shows the row count of the last one.
        state.counters["rows"] = static_cast<double>(decoder.mProbeRows.size());
    }
    if (!complete)
        state.SkipWithError("the extension left units undecoded");
    state.counters["width"] = w;
}
BENCHMARK(BM_RowExtension)->Unit(benchmark::kMicrosecond);

void BM_PeerReadBarcode(benchmark::State& state)
{
    const Zone& zone = Code128Zone();
    if (zone.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    // Wraps the static zone's pixels without copying them, so it can be built once outside the
    // loop and only ReadBarcode is timed.
    const ZXing::ImageView view(zone.grey.data, zone.grey.cols, zone.grey.rows, ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Code128).setTryRotate(false);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PeerReadBarcode)->Unit(benchmark::kMicrosecond);

}  // namespace
