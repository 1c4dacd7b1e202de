#include "decode/ZoneDecodeChainDriver.h"

#include "decode/CodeAreaDecodeUnit.h"
#include "decode/KJQBarcodeDecoder.h"
#include "decode/OnedEntryFunctions.h"
#include "decode/OnedFormatFunctions.h"
#include "decode/ThresholdBinarizationInfo.h"
#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

namespace {

const bool g_installed = [] {
    DecodeChainDriver::Install(&ZoneDecodeChainDriver::Instance());
    return true;
}();

}  // namespace

ZoneDecodeChainDriver& ZoneDecodeChainDriver::Instance()
{
    static ZoneDecodeChainDriver driver;
    return driver;
}

void ZoneDecodeChainDriver::CalcResistDeformImgInfo(VTRef<VTMatrix> gray, VTRef<VTMatrix>& image,
                                                    VTRef<KJQ_CodeArea>& area, VTMatrix* transform,
                                                    KJQ_BarcodeReaderTaskSetting* setting,
                                                    const DeformationResistingModeStruct& mode,
                                                    VTRef<zxing::Result>& result, VTContourImg* contour)
{
    CodeAreaDecodeUnit::CalcResistDeformImgInfo(gray, image, area, transform, setting, mode, result,
                                                contour);
}

bool ZoneDecodeChainDriver::ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& image,
                                         VTRef<VTMatrix>& transform)
{
    return CodeAreaDecodeUnit::ReCropStdImg(area, gray, image, transform);
}

void ZoneDecodeChainDriver::ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& source,
                                         VTRef<VTMatrix>& image, VTRef<VTMatrix>& transform, DeblurMode deblurMode,
                                         VTRef<KJQ_CodeArea> area, float& scale)
{
    CodeAreaDecodeUnit::ScaleUpImage(mode, source, image, transform, deblurMode, area, scale);
}

VTRef<VTMatrix> ZoneDecodeChainDriver::GetBinVTMatrix(int parameter, int mode, DecodeUnitSettings& settings,
                                                      VTRef<VTMatrix>& image,
                                                      std::map<int, VTRef<VTMatrix>>& binImages,
                                                      std::map<int, oneDAllDecodeRowInfo>& rowInfos,
                                                      VTRef<KJQ_CodeArea> zone,
                                                      ThresholdBinarizationInfo& thresholdInfo,
                                                      bool useThresholdValues, int flag)
{
    return CodeAreaDecodeUnit::GetBinVTMatrix(parameter, static_cast<DeblurMode>(mode), settings, image, binImages,
                                              rowInfos, zone, thresholdInfo, useThresholdValues, flag);
}

bool ZoneDecodeChainDriver::CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a,
                                                           const oneDAllDecodeRowInfo& b, VTRef<KJQ_CodeArea> zone)
{
    return CodeAreaDecodeUnit::CheckBinImgProbeInfoSimilarity(a, b, zone);
}

void ZoneDecodeChainDriver::JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& out,
                                                           VTContourImg* contour, KJQ_CodeArea* zone,
                                                           const std::vector<KJQ_BarcodeFormatSpecification*>* specs,
                                                           VTRef<VTMatrix>& binImage,
                                                           BarcodeFormatContainer container, std::uint64_t formats,
                                                           bool* stop)
{
    bool unusable = false;
    kjq::JudgeMultiFormatOneDandDatabar(out, contour, zone, nullptr, specs, binImage, container, formats, unusable);
    if (stop)
        *stop = unusable;
}

bool ZoneDecodeChainDriver::CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b)
{
    return kjq::CompareFormatInfo(a, b);
}

int ZoneDecodeChainDriver::CalcBinBlockSizeInfo(int mode, VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                                std::vector<int>& blockSizes, float scale)
{
    return CodeAreaDecodeUnit::CalcBinBlockSizeInfo(static_cast<DeblurMode>(mode), image, zone, blockSizes, scale);
}

int ZoneDecodeChainDriver::CalcThresholdValueInfo(VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                                  std::vector<int>& blockSizes, std::vector<int>& thresholds,
                                                  std::vector<char>& flags, ThresholdBinarizationInfo& thresholdInfo)
{
    return CodeAreaDecodeUnit::CalcThresholdValueInfo(image, zone, blockSizes, thresholds, flags, thresholdInfo);
}

void ZoneDecodeChainDriver::CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int binIndex,
                                             const VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                             const std::vector<int>& blockSizes, const std::vector<int>& thresholds,
                                             const std::vector<char>& flags, bool useThresholdValues,
                                             std::uint64_t& zoneFormats, std::uint64_t formats,
                                             const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    KJQBarcodeDecoder::CreateDecodeUnit(units, mode, binIndex, image, zone, blockSizes, thresholds, flags,
                                        useThresholdValues, zoneFormats, formats, specifications);
}

void ZoneDecodeChainDriver::TryDecode(std::vector<MultiThreadUnit>& batch, int threads, bool& found, int flag,
                                      int next, std::vector<MultiThreadUnit>& all, VTRef<VTMatrix>* image)
{
    KJQBarcodeDecoder::TryDecode(batch, threads, found, flag, next, all, image);
}

void ZoneDecodeChainDriver::PrepareModeImage(DeblurMode mode, KJQ_CodeArea& area, const KJQ_CodeArea* zoneArea,
                                             VTRef<VTMatrix> image, VTRef<VTMatrix>& prepared, float& scale,
                                             VTMatrix* auxiliary)
{
    VTRef<VTMatrix> operate = VTTransform::GetIdentityMatrix();
    switch (mode) {
    case DM_GRAY_EQUALIZATION: {
        VTRef<KJQ_CodeArea> located = zoneArea ? zoneArea->Clone() : area.Clone();
        KJQBarcodeDecoder::CalEqualizedGrayImg(&area, located, image, prepared, scale, operate);
        break;
    }
    case DM_SMOOTHING:
        KJQBarcodeDecoder::CalSmoothedImg(&area, image, prepared, false);
        break;
    case DM_MORPHING:
        KJQBarcodeDecoder::CalMorphImg(&area, image, prepared);
        break;
    case DM_SHARPENING:
        KJQBarcodeDecoder::CalSharppenGrayImg(&area, image, prepared);
        break;
    case DM_SHARPENING_SMOOTHING:
        KJQBarcodeDecoder::CalSharppenSmoothGrayImg(&area, image, prepared);
        break;
    case DM_DEEP_ANALYSIS:
        KJQBarcodeDecoder::PrepareDeblurGrayImg(&area, image, prepared, operate);
        break;
    default:
        return;
    }
    if (prepared && auxiliary)
        VTTransform::AddPrespectiveMatToOperateMat(auxiliary, operate.get());
}

void ZoneDecodeChainDriver::SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit,
                                            ThresholdBinarizationInfo& thresholdInfo,
                                            std::map<int, VTRef<VTMatrix>>& binImages,
                                            std::map<int, oneDAllDecodeRowInfo>& rowInfos)
{
    KJQBarcodeDecoder::SetBinairizeImg(mode, unit, thresholdInfo, binImages, rowInfos);
}

VTRef<zxing::Result> ZoneDecodeChainDriver::TryDecodeDPM(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray,
                                                         VTContourImg* contour, KJQ_CodeArea& area)
{
    VTRef<zxing::Result> result;
    KJQBarcodeDecoder::TryDecodeDPM(gray, binary, contour, &area, result);
    return result;
}

void ZoneDecodeChainDriver::JudgeOnedBarcodeFormatByVecData(
    const std::vector<std::vector<int>>& rows, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
    std::uint64_t mask, std::vector<std::uint64_t> lists[2])
{
    KJQBarcodeDecoder::JudgeOnedBarcodeFormatByVecData(rows, specifications, mask, lists);
}

VTRef<zxing::Result> ZoneDecodeChainDriver::Decode1DByVecDataForSure(
    const std::vector<std::vector<int>>& rows, std::vector<int> lengths, const std::vector<std::uint64_t>& formats,
    int reversed, const std::vector<KJQ_BarcodeFormatSpecification*>* specifications, int& count)
{
    std::vector<std::vector<int>> widths = rows;
    int best[2] = {0, 0};
    VTRef<zxing::Result> result =
        KJQBarcodeDecoder::Decode1DByVecDataForSure(widths, lengths, formats, reversed != 0, specifications, best);
    count = best[0];
    return result;
}

VTRef<zxing::Result> ZoneDecodeChainDriver::DecodeOneDForFastLocation(
    VTRef<VTMatrix> binary, VTRef<VTMatrix> gray, const KJQ_CodeArea& area, std::uint64_t formats,
    const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
{
    if (!binary)
        return VTRef<zxing::Result>();
    // The reader moves the area's corners onto the code: it gets a copy.
    VTRef<KJQ_CodeArea> copy = area.Clone();
    return KJQBarcodeDecoder::DecodeOneDForFastLocation(binary.get(), copy.get(), formats, specifications,
                                                        gray.get());
}

}  // namespace kjq
}  // namespace veltrosan
