// Cost of the deblur decode of one blurred EAN-13 band beside the ordinary
// row decode of the same band (thresholded middle row, both directions).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>

#include "../tests/BandMiddleRow.h"
#include "api/CImageParameters.h"
#include "api/KJQ_CodeArea.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedDeblurRows.h"
#include "decode/OnedRowSegments.h"
#include "falvex/BarcodeFormats.h"
#include "testsupport/ShellTools.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr std::uint64_t kFormats = BF_EAN_13 | BF_UPC_A | BF_CODE_128;

// zint at ten pixels a module, shrunk to three and blurred by 0.8 module.
const cv::Mat& Band()
{
    static const cv::Mat band = [] {
        const std::string dir = symboltools::makeTempDir();
        const std::string raw = dir + "/raw.png";
        const std::string out = dir + "/band.png";
        symboltools::run("zint -b 13 --notext --noquietzones --height=20 --scale=5 -o " + symboltools::shellQuote(raw) +
                         " -d 501234567890");
        symboltools::run("convert " + symboltools::shellQuote(raw) +
                         " -colorspace Gray -bordercolor white -border 100x0 -filter Box -resize 30% -blur 0x2.4"
                         " -depth 8 " +
                         symboltools::shellQuote(out));
        cv::Mat grey = cv::imread(out, cv::IMREAD_GRAYSCALE);
        symboltools::removeTempDir(dir);
        return grey;
    }();
    return band;
}

void BM_DeblurDecodeBand(benchmark::State& state)
{
    if (Band().empty()) {
        state.SkipWithError("no band");
        return;
    }
    VTRef<VTMatrix> band = MakeRef<VTMatrix>(Band());
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(kFormats));
    int reads = 0;
    for (auto _ : state) {
        DecodeUnitSettings settings;
        settings.formats = kFormats;
        KJQ_CodeArea area(band->cols(), band->rows());
        int moduleSize = 0;
        VTRef<zxing::Result> r =
            KJQBarcodeDecoder::DeblurDecode1DBarcode(band, area, &params, moduleSize, settings, false);
        reads += r ? 1 : 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["read"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DeblurDecodeBand)->Unit(benchmark::kMillisecond);

void BM_OrdinaryRowDecodeBand(benchmark::State& state)
{
    const cv::Mat& band = Band();
    if (band.empty()) {
        state.SkipWithError("no band");
        return;
    }
    CImageParameters params;
    params.setBarcodeFormat(static_cast<int>(kFormats));
    int reads = 0;
    for (auto _ : state) {
        const std::vector<int> widths = decodetest::MiddleRowWidths(band);
        std::vector<VT_BinaryImageProbeLine::SegmentInfo> segments;
        int total = 0;
        RowToSegments(widths, segments, total);
        DecodeUnitSettings settings;
        settings.formats = kFormats;
        std::vector<OnedFormatInfo> candidates;
        VTRef<zxing::Result> r =
            DecodeDeblurOnedRow(&params, segments, total, false, nullptr, {}, candidates, 0, settings, 10);
        reads += r ? 1 : 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["read"] = benchmark::Counter(reads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OrdinaryRowDecodeBand)->Unit(benchmark::kMillisecond);

}  // namespace
