// Speed of choosing the block-size levels of a zone and binarizing it by
// local blocks once, also as a linear zone's attempt, beside OpenCV's mean
// adaptive threshold with the same block on the same crop.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "BenchZones.h"
#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "oned/bench/ZintZone.h"
#include "testsupport/BenchRatio.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using testsupport::ReportRatio;

namespace {

// A 400 x 300 crop of the benchmark page holding a linear zone.
const cv::Mat& Crop()
{
    static const cv::Mat crop = benchzones::Page()(cv::Rect(760, 390, 400, 300)).clone();
    return crop;
}

VTRef<KJQ_CodeArea> CropZone()
{
    VTRef<KJQ_CodeArea> zone = MakeRef<KJQ_CodeArea>(400, 300);
    const VTPoint_<int> v[4] = {{10, 10}, {389, 10}, {389, 289}, {10, 289}};
    zone->SetVertices(v);
    zone->formatContainer.locatedType = LBF_ONED;
    zone->moduleSize = 3;
    return zone;
}

void BinarizeOurs(VTRef<VTMatrix>& crop, KJQ_CodeArea* zone)
{
    std::vector<int> levels;
    CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION, crop, zone, levels, 1);
    VTRef<VTMatrix> bin;
    KJQBarcodeDecoder::GenerateLocalBlockBinaryImage(crop, bin, 1 << levels.front());
    benchmark::DoNotOptimize(bin.get());
}

void BinarizeOpenCv(const cv::Mat& crop, int block)
{
    cv::Mat bin;
    cv::adaptiveThreshold(crop, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block | 1, 0);
    benchmark::DoNotOptimize(bin.data);
}

int FirstBlock()
{
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>(Crop());
    std::vector<int> levels;
    CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION, crop, CropZone().get(), levels, 1);
    return 1 << levels.front();
}

void BM_AttemptBinarization(benchmark::State& state)
{
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>(Crop());
    VTRef<KJQ_CodeArea> zone = CropZone();
    for (auto _ : state)
        BinarizeOurs(crop, zone.get());
}
BENCHMARK(BM_AttemptBinarization)->Unit(benchmark::kMicrosecond);

// A linear zone's attempt, which first reads its crop's grey spread to
// choose how flat blocks are taken: on the page crop, and on a zint ITF
// crop whose bars and gaps are runs of one grey.
void BM_LinearAttemptBinarization(benchmark::State& state, bool zint)
{
    static const onedbench::Zone itf = onedbench::MakeZintZone(
        "-b 3 --notext --height=40 --scale=1.5 -d 12345678901234", "-colorspace Gray -bordercolor white -border 20");
    if (zint && itf.grey.empty()) {
        state.SkipWithError("zint or ImageMagick missing");
        return;
    }
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>(zint ? itf.grey : Crop());
    VTRef<KJQ_CodeArea> zone = CropZone();
    ThresholdBinarizationInfo info;
    std::vector<int> levels;
    CodeAreaDecodeUnit::CalcBinBlockSizeInfo(DM_DIRECT_BINARIZATION, crop, zone.get(), levels, 1);
    for (auto _ : state) {
        VTRef<VTMatrix> bin =
            CodeAreaDecodeUnit::MakeBinImage(levels.front(), DM_DIRECT_BINARIZATION, crop, *zone, info, false, 0);
        benchmark::DoNotOptimize(bin.get());
    }
}
BENCHMARK_CAPTURE(BM_LinearAttemptBinarization, Page, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LinearAttemptBinarization, ZintItf, true)->Unit(benchmark::kMicrosecond);

void BM_AttemptBinarizationOpenCv(benchmark::State& state)
{
    const int block = FirstBlock();
    for (auto _ : state)
        BinarizeOpenCv(Crop(), block);
}
BENCHMARK(BM_AttemptBinarizationOpenCv)->Unit(benchmark::kMicrosecond);

// Goal: ratio at most 2.
void BM_AttemptBinarizationVsOpenCv(benchmark::State& state)
{
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>(Crop());
    VTRef<KJQ_CodeArea> zone = CropZone();
    const int block = FirstBlock();
    ReportRatio(
        state, [&] { BinarizeOurs(crop, zone.get()); }, [&] { BinarizeOpenCv(Crop(), block); });
}
BENCHMARK(BM_AttemptBinarizationVsOpenCv)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
