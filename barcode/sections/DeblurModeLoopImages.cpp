// The image a deblur mode reads: the crop of the localization binary image
// (scaled up when asked), or the mode's processed image, with the grey
// levels the readers compare against.
#include <algorithm>
#include <utility>

#include "decode/BarcodeImageProcess.h"
#include "falvex/VTTransform.h"
#include "sections/DW_DeblurModes.h"
#include "sections/DecodeChainDriver.h"
#include "sections/TransformCopy.h"

namespace veltrosan {
namespace kjq {

namespace {

// SUM_AUTO scales a localization-binary crop only past both of these.
constexpr float kAutoScaleModuleSize = 10.0f;
constexpr int kAutoScaleSide = 1000;

}  // namespace

void DW_DeblurModes::CalBasedOnLocBinImg(const VTLX_ScaleUpModeStruct& scaleUp, VTRef<VTMatrix>& prepared,
                                         GreyLevels& levels, KJQ_CodeArea& area, VTRef<VTMatrix>& auxiliary,
                                         float& scale)
{
    if (!m_locBinRecord || !m_locBinRecord->image)
        return;
    VTRef<VTMatrix> crop = MakeRef<VTMatrix>();
    VTRef<VTMatrix> cropTransform = VTTransform::GetIdentityMatrix();
    const int angle = area.angle;
    // The readers only read the localization binary image: an upright crop
    // shares its pixels instead of copying them for every zone.
    const bool cropped = BarcodeImageProcess::CropBarcodeRegion(m_locBinRecord->image.get(), area, 1, crop.get(), -1,
                                                                0, cropTransform.get(), nullptr, 1, false, true);
    area.angle = angle;
    if (!cropped || crop->rows() < 1 || crop->cols() < 1)
        return;
    VTPoint_<int> corners[4];
    area.GetVertices(corners, 4);
    VTTransform::CalOperatePts(corners, corners, 4, cropTransform.get());
    area.SetVertices(corners);
    const bool large = area.moduleSize > kAutoScaleModuleSize && std::max(crop->rows(), crop->cols()) > kAutoScaleSide;
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (driver && (scaleUp.mode != SUM_AUTO || large)) {
        VTRef<VTMatrix> scaled;
        VTRef<KJQ_CodeArea> held(&area);
        driver->ScaleUpImage(scaleUp, crop, scaled, cropTransform, DM_BASED_ON_LOC_BIN, held, scale);
        if (scaled)
            crop = std::move(scaled);
    }
    prepared = std::move(crop);
    // The grey image stays whole: the few points read there are mapped back
    // through the crop.
    const VTRef<VTMatrix>& gray = m_locBinRecord->grayImage;
    const VTMatrix& binary = *m_locBinRecord->image;
    if (gray && gray->cols() == binary.cols() && gray->rows() == binary.rows()) {
        levels.image = gray;
        levels.toImage = cropTransform->CloneRef();
        levels.toImage->Invert();
    }
    // After an identity zone transform the steps are the crop's own, to the
    // bit, when its values are plain: they are handed over instead of a copy.
    const VTMatrix* zoneTransform = m_locBinTransform.get();
    if ((!zoneTransform || VTTransform::IsIdentityMatrix(zoneTransform)) &&
        VTTransform::IsKeptByIdentity(cropTransform.get())) {
        auxiliary = std::move(cropTransform);
    } else {
        auxiliary = copyOf(m_locBinTransform);
        VTTransform::AddPrespectiveMatToOperateMat(auxiliary.get(), cropTransform.get());
    }
}

void DW_DeblurModes::PreProcessImg(DeblurMode mode, KJQ_CodeArea& area, const VTLX_ScaleUpModeStruct& scaleUp,
                                   bool& binarize, const VTRef<VTMatrix>& image, VTRef<VTMatrix>& prepared,
                                   GreyLevels& levels, VTRef<VTMatrix>& auxiliary, float& scale)
{
    binarize = true;
    switch (mode) {
    case DM_DIRECT_BINARIZATION:
    case DM_THRESHOLD_BINARIZATION:
        prepared = image;
        return;
    case DM_BASED_ON_LOC_BIN:
        CalBasedOnLocBinImg(scaleUp, prepared, levels, area, auxiliary, scale);
        return;
    case DM_DEEP_ANALYSIS:
        binarize = false;
        [[fallthrough]];
    case DM_GRAY_EQUALIZATION:
    case DM_SMOOTHING:
    case DM_MORPHING:
    case DM_SHARPENING:
    case DM_SHARPENING_SMOOTHING: {
        const float before = scale;
        if (DecodeChainDriver* driver = DecodeChainDriver::Get()) {
            const KJQ_CodeArea* zoneArea = m_locBinArea.get();
            driver->PrepareModeImage(mode, area, zoneArea, image, prepared, scale, auxiliary.get());
        }
        // Equalizing spreads levels by how many pixels hold them, so a dark
        // page around a small symbol may come out light: the levels are the
        // image's as it was, before the equalized one was scaled up from it.
        if (mode == DM_GRAY_EQUALIZATION && prepared && image && !image->IsBinaryImage() && before > 0 &&
            scale > 0) {
            levels.image = image;
            if (scale != before) {
                levels.toImage = VTTransform::GetIdentityMatrix();
                VTTransform::AddScaleTimeToOperateMat(levels.toImage.get(), before / scale, before / scale);
            }
        }
        return;
    }
    default:
        return;
    }
}

}  // namespace kjq
}  // namespace veltrosan
