// Cost of the deblur decode of one blurred EAN-13 band beside the driver's
// ordinary attempts on the same zone, and of the deep-analysis attempt that
// cuts the zone upright before reading its bands.
#include <string>

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "../tests/BandZone.h"
#include "api/CImageParameters.h"
#include "api/KJQ_CodeArea.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/MultiThreadUnit.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/BenchRatio.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using testsupport::ReportRatio;

namespace {

constexpr std::uint64_t kFormats = BF_EAN_13 | BF_UPC_A | BF_CODE_128;
constexpr double kPixelsPerModule = 3.0;
constexpr int kQuiet = 30;  // the 100-pixel border shrunk by the resize

// zint at ten pixels a module, shrunk to three and blurred by blur pixels,
// height modules high.
cv::Mat MakeBand(int height, const std::string& blur)
{
    const std::string dir = symboltools::makeTempDir();
    const std::string raw = dir + "/raw.png";
    const std::string out = dir + "/band.png";
    symboltools::run("zint -b 13 --notext --noquietzones --height=" + std::to_string(height) + " --scale=5 -o " +
                     symboltools::shellQuote(raw) + " -d 501234567890");
    symboltools::run("convert " + symboltools::shellQuote(raw) +
                     " -colorspace Gray -bordercolor white -border 100x0 -filter Box -resize 30% -blur 0x" + blur +
                     " -depth 8 " + symboltools::shellQuote(out));
    cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
    symboltools::removeTempDir(dir);
    return grey;
}

// Blurred by 0.8 module.
const cv::Mat& Band()
{
    static const cv::Mat band = MakeBand(20, "2.4");
    return band;
}

// Four times as high and blurred by 0.6 module: its first band reads.
const cv::Mat& TallBand()
{
    static const cv::Mat band = MakeBand(80, "1.8");
    return band;
}

// The deblur road on the whole band.
VTRef<zxing::Result> DeblurRead(const VTRef<VTMatrix>& band)
{
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(kFormats));
    DecodeUnitSettings settings;
    settings.formats = kFormats;
    KJQ_CodeArea area(band->cols(), band->rows());
    int moduleSize = 0;
    return KJQBarcodeDecoder::DeblurDecode1DBarcode(band, area, &params, moduleSize, settings, false);
}

// The zone of the band's bars: a quiet zone of kQuiet pixels each side.
VTRef<KJQ_CodeArea> BandZoneOf(const cv::Mat& band)
{
    return decodetest::BandZone(band, kQuiet, band.cols - kQuiet, kPixelsPerModule);
}

// Times read over the state's iterations and counts how often it read.
template <typename Read>
void TimeReads(benchmark::State& state, Read read)
{
    int reads = 0;
    for (auto _ : state) {
        VTRef<zxing::Result> r = read();
        reads += r ? 1 : 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["read"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}

void BM_DeblurDecodeBand(benchmark::State& state)
{
    if (Band().empty()) {
        state.SkipWithError("no band");
        return;
    }
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(Band());
    TimeReads(state, [&] { return DeblurRead(image); });
}
BENCHMARK(BM_DeblurDecodeBand)->Unit(benchmark::kMillisecond);

// The deep-analysis attempt on a band's zone, the band bordered with white
// so that the zone lies inside the page: the upright cut at twice the size,
// then its bands deblur-decoded. The low band's first read is weak and goes
// on to the equalisation check; the tall band's holds.
void BM_DeblurAttemptZone(benchmark::State& state, const cv::Mat& (*band)())
{
    if (band().empty()) {
        state.SkipWithError("no band");
        return;
    }
    constexpr int kPage = 40;
    cv::Mat page;
    cv::copyMakeBorder(band(), page, kPage, kPage, kPage, kPage, cv::BORDER_CONSTANT, cv::Scalar(255));
    const VTRef<VTMatrix> image = MakeRef<VTMatrix>(page);
    const int left = kPage + kQuiet, right = kPage + band().cols - kQuiet;
    const int top = kPage, bottom = kPage + band().rows - 1;
    const VTPoint_<int> corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    KJQ_CodeArea zone(page.cols, page.rows);
    zone.SetVertices(corners);
    zone.moduleSize = static_cast<float>(kPixelsPerModule);
    zone.angle = 0;
    zone.formatContainer.locatedType = LBF_ONED;
    TimeReads(state, [&] {
        MultiThreadUnit unit(&zone, false, 0, true, DM_DEEP_ANALYSIS);
        unit.grayImage = image.get();
        unit.settings.barcodeFormat = kFormats;
        VTRef<VTMatrix> out;
        return KJQBarcodeDecoder::DeblurAttemptDecode(unit, out);
    });
}
BENCHMARK_CAPTURE(BM_DeblurAttemptZone, Low, Band)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeblurAttemptZone, Tall, TallBand)->Unit(benchmark::kMillisecond);

// The driver's ordinary attempts on the band's zone: every mode but the
// deblurring one, each of its binarizations.
void BM_OrdinaryAttemptsBand(benchmark::State& state)
{
    if (Band().empty()) {
        state.SkipWithError("no band");
        return;
    }
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(Band());
    const VTRef<KJQ_CodeArea> zone = BandZoneOf(Band());
    TimeReads(state, [&] { return decodetest::OrdinaryAttempts(image, *zone, kFormats); });
}
BENCHMARK(BM_OrdinaryAttemptsBand)->Unit(benchmark::kMillisecond);

// Goal: ratio at most 25.
void BM_DeblurVsOrdinaryAttemptsBand(benchmark::State& state)
{
    if (Band().empty()) {
        state.SkipWithError("no band");
        return;
    }
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(Band());
    const VTRef<KJQ_CodeArea> zone = BandZoneOf(Band());
    ReportRatio(
        state, [&] { benchmark::DoNotOptimize(DeblurRead(image)); },
        [&] { benchmark::DoNotOptimize(decodetest::OrdinaryAttempts(image, *zone, kFormats)); });
}
BENCHMARK(BM_DeblurVsOrdinaryAttemptsBand)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
