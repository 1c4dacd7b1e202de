#pragma once

#include <map>
#include <vector>

#include "api/BarcodeModes.h"
#include "api/DeformationResistingModeStruct.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "api/KJQ_BarcodeFormatSpecification.h"
#include "api/KJQ_CodeArea.h"
#include "falvex/VTLX_ScaleUpModeStruct.h"
#include "falvex/VTMatrix.h"
#include "sections/MultiThreadUnit.h"
#include "twod/common/Result.h"

namespace veltrosan {
class VTContourImg;
namespace kjq {
struct ThresholdBinarizationInfo;
}  // namespace kjq
}  // namespace veltrosan

namespace veltrosan {
namespace kjq {

// What the decode chain's image stages ask of the zone decoder: straighten
// or re-crop a zone, enlarge it, complete its finder patterns. The zone
// decoder installs its implementation once, before the first task runs;
// without one, no stage can make an image and the chain yields nothing.
class VT_API DecodeChainDriver {
public:
    virtual ~DecodeChainDriver() = default;

    // Straightens the zone out of gray into image (left empty when the
    // mode does not apply), updating area and transform; may decode it.
    virtual void CalcResistDeformImgInfo(VTRef<VTMatrix> gray, VTRef<VTMatrix>& image, VTRef<KJQ_CodeArea>& area,
                                         VTMatrix* transform, KJQ_BarcodeReaderTaskSetting* setting,
                                         const DeformationResistingModeStruct& mode, VTRef<zxing::Result>& result,
                                         VTContourImg* contour) = 0;
    // Crops the zone out of gray into image; false when none can be made.
    virtual bool ReCropStdImg(VTRef<KJQ_CodeArea>& area, VTRef<VTMatrix>& gray, VTRef<VTMatrix>& image,
                              VTRef<VTMatrix>& transform) = 0;
    // May enlarge source into image (empty when not), scaling area and
    // transform and setting scale.
    virtual void ScaleUpImage(const VTLX_ScaleUpModeStruct& mode, VTRef<VTMatrix>& source, VTRef<VTMatrix>& image,
                              VTRef<VTMatrix>& transform, DeblurMode deblurMode, VTRef<KJQ_CodeArea> area,
                              float& scale) = 0;
    // Completes the finder and timing patterns (QR) or border parts
    // (DataMatrix) of the zone, writing them into the zone. By default the
    // decode library's complement of that format.
    virtual void QRComplement(VTRef<VTMatrix> image, KJQ_CodeArea* area, VTContourImg* contour,
                              float moduleSize);
    virtual void DMComplement(VTRef<VTMatrix> image, KJQ_CodeArea* area, VTContourImg* contour,
                              float moduleSize);

    // The binary image of the zone for one binarization parameter, cached
    // in binImages with its probe rows in rowInfos; empty when none.
    virtual VTRef<VTMatrix> GetBinVTMatrix(int parameter, int mode, DecodeUnitSettings& settings,
                                           VTRef<VTMatrix>& image, std::map<int, VTRef<VTMatrix>>& binImages,
                                           std::map<int, oneDAllDecodeRowInfo>& rowInfos, VTRef<KJQ_CodeArea> zone,
                                           ThresholdBinarizationInfo& thresholdInfo, bool useThresholdValues,
                                           int flag) = 0;
    // True when the two probe-row records describe similar binary images.
    virtual bool CheckBinImgProbeInfoSimilarity(const oneDAllDecodeRowInfo& a, const oneDAllDecodeRowInfo& b,
                                                VTRef<KJQ_CodeArea> zone) = 0;
    // The candidate one-dimensional formats of the zone into out; stop
    // when the judge asks to stop.
    virtual void JudgeMultiFormatOneDandDatabar(std::vector<OnedFormatInfo>& out, VTContourImg* contour,
                                                KJQ_CodeArea* zone,
                                                const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                                VTRef<VTMatrix>& binImage, BarcodeFormatContainer container,
                                                std::uint64_t formats, bool* stop) = 0;
    // The order of a zone's one-dimensional candidates.
    virtual bool CompareFormatInfo(const OnedFormatInfo& a, const OnedFormatInfo& b) = 0;

    // Refills blockSizes with the block-size exponents to try; their
    // number, at least 1.
    virtual int CalcBinBlockSizeInfo(int mode, VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                     std::vector<int>& blockSizes, float scale) = 0;
    // Fills the threshold values to try; their number.
    virtual int CalcThresholdValueInfo(VTRef<VTMatrix>& image, KJQ_CodeArea* zone, std::vector<int>& blockSizes,
                                       std::vector<int>& thresholds, std::vector<char>& flags,
                                       ThresholdBinarizationInfo& thresholdInfo) = 0;
    // Appends one decode attempt per applicable format for binarization
    // binIndex.
    virtual void CreateDecodeUnit(std::vector<MultiThreadUnit>& units, DeblurMode mode, int binIndex,
                                  const VTRef<VTMatrix>& image, KJQ_CodeArea* zone,
                                  const std::vector<int>& blockSizes, const std::vector<int>& thresholds,
                                  const std::vector<char>& flags, bool useThresholdValues,
                                  std::uint64_t& zoneFormats, std::uint64_t formats,
                                  const std::vector<KJQ_BarcodeFormatSpecification*>* specifications) = 0;

    // Runs the attempts of batch in order (the deblur loop's batches);
    // found is set once one decodes. next: where in all the later attempts
    // start.
    virtual void TryDecode(std::vector<MultiThreadUnit>& batch, int threads, bool& found, int flag, int next,
                           std::vector<MultiThreadUnit>& all, VTRef<VTMatrix>* image) = 0;

    // The deblur loop's reads of the driver. Each answers "nothing" until a
    // driver supplies it.

    // The image the deblur mode decodes in (equalised, smoothed, morphed,
    // sharpened, or prepared for deep analysis); empty when there is none.
    // area follows the image; scale and auxiliary (the transform from the
    // source image) follow when the image is resized or rectified.
    virtual void PrepareModeImage(DeblurMode mode, KJQ_CodeArea& area, const KJQ_CodeArea* zoneArea,
                                  VTRef<VTMatrix> image, VTRef<VTMatrix>& prepared, float& scale,
                                  VTMatrix* auxiliary);
    // Gives an attempt its binarised image.
    virtual void SetBinairizeImg(DeblurMode mode, MultiThreadUnit& unit, ThresholdBinarizationInfo& thresholdInfo,
                                 std::map<int, VTRef<VTMatrix>>& binImages,
                                 std::map<int, oneDAllDecodeRowInfo>& rowInfos);
    // Direct part marks: a result or null.
    virtual VTRef<zxing::Result> TryDecodeDPM(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray, VTContourImg* contour,
                                              KJQ_CodeArea& area);
    // The two candidate-format lists of fast-scan rows.
    virtual void JudgeOnedBarcodeFormatByVecData(const std::vector<std::vector<int>>& rows,
                                                 const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                                 std::uint64_t mask, std::vector<std::uint64_t> lists[2]);
    // A fast-scan reading of rows as formats: a result or null; count
    // receives how many rows agreed.
    virtual VTRef<zxing::Result> Decode1DByVecDataForSure(const std::vector<std::vector<int>>& rows,
                                                          std::vector<int> rowIndexes,
                                                          const std::vector<std::uint64_t>& formats, int pass,
                                                          const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                                                          int& count);
    // Linear zones read along the rows of another fast locator; gray is
    // what binary was thresholded from, or null.
    virtual VTRef<zxing::Result> DecodeOneDForFastLocation(VTRef<VTMatrix> binary, VTRef<VTMatrix> gray,
                                                           const KJQ_CodeArea& area, std::uint64_t formats,
                                                           const std::vector<KJQ_BarcodeFormatSpecification*>* specifications);
    // Postal codes read from the rows of the postal fast location.
    virtual VTRef<zxing::Result> DecodePostBarcodeByFastLocation(VTRef<VTMatrix> binary, const KJQ_CodeArea& area,
                                                                 const DecodeUnitSettings& settings);

    // The installed driver, or null. Install replaces it (null removes it).
    static DecodeChainDriver* Get();
    static void Install(DecodeChainDriver* driver);
};

}  // namespace kjq
}  // namespace veltrosan
