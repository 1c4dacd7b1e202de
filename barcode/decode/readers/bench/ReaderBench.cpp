#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "api/KJQ_CodeArea.h"
#include "decode/DecodeUnitSettings.h"
#include "decode/readers/MultiFormatReader.h"
#include "decode/readers/bench/ReadEveryCrop.h"
#include "testsupport/ShellTools.h"

// Goal: reading 500 binarised QR crops (versions 1 to 20) with the
// multi-format reader costs at most one zxing-cpp ReadBarcode (QR only,
// pure symbols) on the same crops: argument 0 gives the reader the crop
// alone, as the peer gets it; argument 1 adds the grey image the decode
// driver also passes, which the sampler scores module by module.

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

constexpr int kVersions = 20;
constexpr int kPerVersion = 25;
constexpr int kQuiet = 4;  // modules

struct Crop {
    cv::Mat lum;  // binarised, 0 dark
    VTRef<VTMatrix> binary;  // 255 dark
    VTRef<VTMatrix> grey;
    KJQ_CodeArea area{0, 0};
    std::string text;
};

// The zone a locator reports for an upright crop: the symbol's corners and
// its three finder patterns.
KJQ_CodeArea ZoneOf(int cols, int rows, int dimension, int pixels)
{
    KJQ_CodeArea area(cols, rows);
    const int q = kQuiet * pixels;
    const int side = dimension * pixels;
    VTPoint_<int> v[4] = {{q, q}, {q + side, q}, {q + side, q + side}, {q, q + side}};
    area.SetVertices(v);
    const float n = static_cast<float>(dimension);
    const float centres[4][2] = {{3.5f, 3.5f}, {n - 3.5f, 3.5f}, {n - 3.5f, n - 3.5f}, {3.5f, n - 3.5f}};
    for (int k : {0, 1, 3}) {
        area.qrFinderPatterns[k].centerX = static_cast<float>(q) + centres[k][0] * static_cast<float>(pixels);
        area.qrFinderPatterns[k].centerY = static_cast<float>(q) + centres[k][1] * static_cast<float>(pixels);
        area.qrFinderPatterns[k].moduleSize = static_cast<float>(pixels);
        area.qrFinderPatterns[k].score = 80;
    }
    area.moduleSize = static_cast<float>(pixels);
    area.angle = 0;
    return area;
}

const std::vector<Crop>& Crops()
{
    static const std::vector<Crop> crops = [] {
        std::vector<Crop> all;
        const std::string dir = symboltools::makeTempDir(std::string(), "reader-bench-");
        if (dir.empty())
            return all;
        for (int version = 1; version <= kVersions; ++version) {
            const int pixels = version <= 10 ? 4 : 3;
            for (int i = 0; i < kPerVersion; ++i) {
                Crop c;
                c.text = "READER BENCH " + std::to_string(version) + "/" + std::to_string(i);
                const std::string file = dir + "/qr.png";
                bool ok = false;
                symboltools::run("qrencode -v " + std::to_string(version) + " -l M -s " + std::to_string(pixels) +
                                     " -m " + std::to_string(kQuiet) + " -o " + symboltools::shellQuote(file) + " " +
                                     symboltools::shellQuote(c.text),
                                 &ok);
                cv::Mat grey = ok ? cv::imread(file, cv::IMREAD_GRAYSCALE) : cv::Mat();
                if (grey.empty())
                    continue;
                cv::threshold(grey, c.lum, 127, 255, cv::THRESH_BINARY);
                cv::Mat dark;
                cv::threshold(grey, dark, 127, 255, cv::THRESH_BINARY_INV);
                c.binary = MakeRef<VTMatrix>(dark);
                c.binary->SetBinaryImage(true);
                c.grey = MakeRef<VTMatrix>(c.lum);
                c.area = ZoneOf(grey.cols, grey.rows, 17 + 4 * version, pixels);
                all.push_back(std::move(c));
            }
        }
        symboltools::removeTempDir(dir);
        return all;
    }();
    return crops;
}

// The reader on the binarised crop alone (what the peer gets) and, as the
// decode driver calls it, with the crop's grey image too, whose module
// values the sampler scores.
void BM_MultiFormatReaderQRCrops(benchmark::State& state)
{
    const bool withGrey = state.range(0) != 0;
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_QR_CODE;
    ReadEveryCrop(state, Crops(), static_cast<std::size_t>(kVersions * kPerVersion), [&](const Crop& c) {
        MultiFormatReader reader(nullptr, &c.area, nullptr, &settings);
        VTRef<VTMatrix> sampling;
        VTRef<zxing::Result> result = reader.decodeVTMatrix(c.binary, withGrey ? c.grey : VTRef<VTMatrix>(), sampling);
        return result && result->getText() == c.text;
    });
}
BENCHMARK(BM_MultiFormatReaderQRCrops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ZXingReadBarcodeQRCrops(benchmark::State& state)
{
    const ZXing::DecodeHints hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setIsPure(true);
    ReadEveryCrop(state, Crops(), static_cast<std::size_t>(kVersions * kPerVersion), [&](const Crop& c) {
        const ZXing::ImageView view(c.lum.data, c.lum.cols, c.lum.rows, ZXing::ImageFormat::Lum,
                                    static_cast<int>(c.lum.step));
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        return result.isValid() && result.text() == c.text;
    });
}
BENCHMARK(BM_ZXingReadBarcodeQRCrops)->Unit(benchmark::kMillisecond);

}  // namespace
