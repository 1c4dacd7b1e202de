#pragma once

#include "sections/DecodeChainDriver.h"

namespace veltrosan {
namespace kjq {

// The decode chain's driver: the zone images of the code-area decode unit,
// the attempt images and attempts of KJQBarcodeDecoder. The library
// installs one when it loads.
class VT_API ZoneDecodeChainDriver : public DecodeChainDriver {
public:
    // The library's own instance.
    static ZoneDecodeChainDriver& Instance();

    void CalcResistDeformImgInfo(VTRef<VTMatrix> gray, VTRef<VTMatrix>& image, VTRef<KJQ_CodeArea>& area,
                                 VTMatrix* transform, KJQ_BarcodeReaderTaskSetting* setting,
                                 const DeformationResistingModeStruct& mode, VTRef<zxing::Result>& result,
                                 VTContourImg* contour) override;
    bool ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& image,
                      VTRef<VTMatrix>& transform) override;
    void ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& source, VTRef<VTMatrix>& image,
                      VTRef<VTMatrix>& transform, DeblurMode deblurMode, VTRef<KJQ_CodeArea> area,
                      float& scale) override;

    VTRef<VTMatrix> GetBinVTMatrix(int parameter, int mode, DecodeUnitSettings& settings, VTRef<VTMatrix>& image,
                                   std::map<int, VTRef<VTMatrix>>& binImages,
                                   std::map<int, oneDAllDecodeRowInfo>& rowInfos, VTRef<KJQ_CodeArea> zone,
                                   ThresholdBinarizationInfo& thresholdInfo, bool useThresholdValues,
                                   int flag) override;
    bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                        VTRef<KJQ_CodeArea> zone) override;
    // Linear format judging is its own stage; until it binds, no linear
    // candidates are judged.
    void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& out, VTContourImg* contour,
                                        KJQ_CodeArea* zone,
                                        const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                        VTRef<VTMatrix>& binImage, BarcodeFormatContainer container,
                                        std::uint64_t formats, bool* stop) override;
    // Larger best direction score first; on a tie the UPC/EAN group last.
    bool CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b) override;

    int CalcBinBlockSizeInfo(int mode, VTRef<VTMatrix>& image, KJQ_CodeArea* zone, std::vector<int>& blockSizes,
                             float scale) override;
    int CalcThresholdValueInfo(VTRef<VTMatrix>& image, KJQ_CodeArea* zone, std::vector<int>& blockSizes,
                               std::vector<int>& thresholds, std::vector<char>& flags,
                               ThresholdBinarizationInfo& thresholdInfo) override;
    void CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int binIndex,
                          const VTRef<VTMatrix>& image, KJQ_CodeArea* zone, const std::vector<int>& blockSizes,
                          const std::vector<int>& thresholds, const std::vector<char>& flags,
                          bool useThresholdValues, std::uint64_t& zoneFormats, std::uint64_t formats,
                          const std::vector<KJQ_BarcodeFormatSpecification*>* specifications) override;
    void TryDecode(std::vector<MultiThreadUnit>& batch, int threads, bool& found, int flag, int next,
                   std::vector<MultiThreadUnit>& all, VTRef<VTMatrix>* image) override;

    void PrepareModeImage(DeblurMode mode, KJQ_CodeArea& area, const KJQ_CodeArea* zoneArea, VTRef<VTMatrix> image,
                          VTRef<VTMatrix>& prepared, float& scale, VTMatrix* auxiliary) override;
    void SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit, ThresholdBinarizationInfo& thresholdInfo,
                         std::map<int, VTRef<VTMatrix>>& binImages,
                         std::map<int, oneDAllDecodeRowInfo>& rowInfos) override;
    VTRef<zxing::Result> TryDecodeDPM(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray, VTContourImg* contour,
                                      KJQ_CodeArea& area) override;
    void JudgeOnedBarcodeFormatByVecData(const std::vector<std::vector<int>>& rows,
                                         const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                         std::uint64_t mask, std::vector<std::uint64_t> lists[2]) override;
    VTRef<zxing::Result> Decode1DByVecDataForSure(const std::vector<std::vector<int>>& rows, std::vector<int> lengths,
                                                  const std::vector<std::uint64_t>& formats, int reversed,
                                                  const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                                  int& count) override;
    VTRef<zxing::Result> DecodeOneDForFastLocation(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray,
                                                   const KJQ_CodeArea& area, std::uint64_t formats,
                                                   const std::vector<KJQ_BarcodeFormatSpecification*>* specifications)
        override;
};

}  // namespace kjq
}  // namespace veltrosan
