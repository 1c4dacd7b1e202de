/*
 * Times the driver's attempts on a generated QR symbol and on noise of the same size, and a
 * zxing-cpp read of the same symbol for comparison. One zone, made on first use and kept for the
 * process, supplies the pixels for both readers and the size and geometry for the noise. Each
 * benchmark checks that this zone exists before it starts its loop, because making it relies on an
 * external tool.
 */
#include <benchmark/benchmark.h>

#include <string>

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "falvex/BarcodeFormats.h"
#include "testsupport/DriverModeRun.h"
#include "testsupport/ShellTools.h"

// Goals: a clean version-10 QR zone read by the driver (its first attempt
// succeeds) at most 1.0x zxing-cpp ReadBarcode on the zone's crop; the
// whole attempt list of a zone of noise at most 5x that successful read.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// image and area stay null when the symbol could not be made, so callers test image before using
// the rest.
struct Zone {
    VTRef<VTMatrix> image;  // the zone's crop
    VTRef<KJQ_CodeArea> area;
    // Keeps the pixels alive for the zxing-cpp view, which only points at them.
    cv::Mat grey;
};

Zone Version10()
{
    Zone z;
    const std::string dir = symboltools::makeTempDir(std::string(), "driver-bench-");
    if (dir.empty())
        return z;
    const std::string file = dir + "/qr.png";
    bool ok = false;
    symboltools::run("qrencode -v 10 -l M -s 4 -m 4 -o " + symboltools::shellQuote(file) +
                         " 'DECODE DRIVER BENCHMARK VERSION 10'",
                     &ok);
    z.grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
    // The pixels are in memory by now, so the directory goes before the checks below and a failed
    // run leaves nothing behind.
    symboltools::removeTempDir(dir);
    if (z.grey.empty())
        return z;
    z.image = MakeRef<VTMatrix>(z.grey);
    z.area = MakeRef<KJQ_CodeArea>(z.grey.cols, z.grey.rows);
    // Version 10 has 17 + 4 * 10 = 57 modules a side. At 4 pixels each with a margin of 4 modules,
    // the symbol starts at pixel 16 and is 228 wide, so its corners lie at 16 and 244.
    const int q = 16, side = 57 * 4;
    VTPoint_<int> v[4] = {{q, q}, {q + side, q}, {q + side, q + side}, {q, q + side}};
    z.area->SetVertices(v);
    z.area->moduleSize = 4;
    z.area->angle = 0;
    z.area->formatContainer.locatedType = LBF_QR_CODE;
    return z;
}

// The fixed seed gives the same noise in every run, and the cloned area makes the pixels the only
// difference from the readable zone.
Zone Noise(const Zone& like)
{
    Zone z;
    z.grey = cv::Mat(like.grey.size(), CV_8UC1);
    cv::RNG(7).fill(z.grey, cv::RNG::UNIFORM, 0, 256);
    z.image = MakeRef<VTMatrix>(z.grey);
    z.area = like.area->Clone();
    return z;
}

// Every attempt of the direct and threshold modes, in batches of 8, until
// one reads. True when one did.
bool ReadWithDriver(const Zone& z)
{
    drivertest::ZoneRun run;
    for (DeblurMode mode : {DM_DIRECT_BINARIZATION, DM_THRESHOLD_BINARIZATION}) {
        // RunMode gets a mutable area, so each mode works on a fresh clone and z stays unchanged
        // between iterations.
        VTRef<KJQ_CodeArea> area = z.area->Clone();
        if (drivertest::RunMode(mode, z.image, area.get(), BF_QR_CODE, 1.0f, run))
            return true;
    }
    return false;
}

// A failed build is kept too: the tool is not run again, and every caller sees the null image.
const Zone& Clean()
{
    static const Zone z = Version10();
    return z;
}

void BM_DriverReadsCleanVersion10(benchmark::State& state)
{
    const Zone& z = Clean();
    // One untimed read proves that the loop measures successes; the null test comes first because
    // ReadWithDriver clones the area.
    if (!z.image || !ReadWithDriver(z)) {
        state.SkipWithError("the clean zone does not read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithDriver(z));
}
BENCHMARK(BM_DriverReadsCleanVersion10)->Unit(benchmark::kMicrosecond);

void BM_DriverTriesEveryAttemptOnNoise(benchmark::State& state)
{
    const Zone& clean = Clean();
    if (!clean.image) {
        state.SkipWithError("qrencode failed");
        return;
    }
    // Made before the loop, so filling the noise is not timed.
    const Zone z = Noise(clean);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithDriver(z));
}
BENCHMARK(BM_DriverTriesEveryAttemptOnNoise)->Unit(benchmark::kMicrosecond);

void BM_ZXingReadBarcodeVersion10(benchmark::State& state)
{
    const Zone& z = Clean();
    if (!z.image) {
        state.SkipWithError("qrencode failed");
        return;
    }
    // The view takes the row stride from step, so padded rows are read correctly.
    const ZXing::ImageView view(z.grey.data, z.grey.cols, z.grey.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(z.grey.step));
    // Limited to QR codes, as the driver is by BF_QR_CODE, so that neither side spends time on
    // other formats.
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    for (auto _ : state) {
        ZXing::Result result = ZXing::ReadBarcode(view, hints);
        benchmark::DoNotOptimize(result.isValid());
    }
}
BENCHMARK(BM_ZXingReadBarcodeVersion10)->Unit(benchmark::kMicrosecond);

}  // namespace
