/*
 * Produces the upright image of one zone together with the grey image, transform and zone it came
 * from. The grey image is the zone's own when it has one, else that of the parent stage. Zones
 * with rows already read, and direct part marks, are passed on with their local binary image; the
 * others go through the chain driver, with a plain re-crop as the second way. When neither way
 * gives an image, no entity is set.
 */
#include "sections/DP_DeformationResistedBarcodeImage.h"

#include "api/BarcodeModes.h"
#include "falvex/ProcessLogScope.h"
#include "scanlocators/bounds/GreyLinearEnds.h"
#include "sections/DecodeChainDriver.h"

namespace veltrosan {
namespace kjq {

DP_DeformationResistedBarcodeImage::DP_DeformationResistedBarcodeImage(DP_GrayTransformImage* parent,
                                                                       DeformationResistingModeStruct* mode,
                                                                       VTRef<LocalizedBarcodeObject> zone,
                                                                       KJQ_BarcodeReaderTaskSetting* setting)
    : DP_Template(parent), m_mode(mode), m_zone(zone), m_setting(setting)
{
    m_processName = "DP_DeformationResistedBarcodeImage";
    // With no source image from the parent, the zone's own is used.
    if (!GetSourceImageObject() && zone)
        ResetSourceImageObject(zone->GetSourceImageObject().get());
}

// The parent stage is prepared only when its grey image will be needed, that is when the zone
// carries none.
void DP_DeformationResistedBarcodeImage::CalcPreData()
{
    if (m_zone && !m_zone->GetGrayImageBeforeScale())
        DP_Template::CalcPreData();
}

void DP_DeformationResistedBarcodeImage::CalcEntityData()
{
    ProcessLogScope log("DP_DeformationResistedBarcodeImage_CalcEntityData");
    if (!m_zone || !m_mode)
        return;
    VTRef<KJQ_CodeArea> zone(m_zone.get());
    VTRef<VTMatrix> gray = m_zone->GetGrayImageBeforeScale();
    if (gray) {
        VTRef<VTMatrix> own = m_zone->GetGrayImgBeforeScaleTransMat();
        // Cloned because m_transform is handed to the driver further down, and the zone's own
        // matrix should not change with it.
        m_transform = own ? own->CloneRef() : VTRef<VTMatrix>();
    } else {
        VTRef<DP_GrayTransformImage> parent = GetParentData();
        gray = parent ? parent->GetEntityData(true) : VTRef<VTMatrix>();
        if (!gray)
            return;
        InheritTransformMatFromSourceImage(parent.get());
    }

    // Rows the direct scan read and direct part marks need no straightening.
    const bool dpm = static_cast<bool>(m_zone->GetDPMBinImg());
    // The zone is used here both as the area and as the original, as no mapping takes place. For a
    // direct part mark the located type is cleared on the shared zone itself, so other holders see
    // it too.
    if (!m_zone->oneDInfo.decodedRows.empty() || dpm) {
        if (dpm)
            m_zone->formatContainer.locatedType = 0;
        m_entity = MakeRef<KJQCodeAreaInfo>(m_zone->GetLocalBinImage(), zone, gray, zone, m_transform);
        return;
    }

    // A copy taken before the driver receives m_transform, so the record keeps the matrix that
    // belongs to the whole grey image even if a re-crop changes m_transform.
    VTRef<VTMatrix> kept = m_transform ? m_transform->CloneRef() : VTRef<VTMatrix>();
    // Fast-scan zones are already in the grayscale image's coordinates.
    VTRef<KJQ_CodeArea> area =
        m_zone->locationMode == LM_ONED_FAST_SCAN ? m_zone->Clone() : m_zone->WarpPerspective(m_transform.get());
    DecodeChainDriver* driver = DecodeChainDriver::Get();
    if (!area || !driver)
        return;
    // Guard bars lost to the binary image are still edges on the grey one.
    if (area->formatContainer.locatedType == LBF_ONED)
        GreyLinearEnds::Extend(*gray, *area);
    VTRef<VTMatrix> image;
    VTRef<zxing::Result> result;
    driver->CalcResistDeformImgInfo(gray, image, area, m_transform.get(), m_setting, *m_mode, result, nullptr);
    // An image from the driver counts as straightened, so the angle is reset to 0. Otherwise the
    // re-crop must both succeed and deliver an image, or the method returns without an entity.
    if (image)
        area->angle = 0;
    else if (!driver->ReCropStdImg(area, gray, image, m_transform) || !image)
        return;

    // The record holds two zones: area, which was mapped and possibly extended, and zone, the one
    // as located.
    VTRef<KJQCodeAreaInfo> record = MakeRef<KJQCodeAreaInfo>(image, area, gray, zone, kept);
    // These are pointers into m_zone, not copies, so the zone must outlive their use through the
    // record.
    record->pdf417DecodeInfos = &m_zone->pdf417DecodeInfos;
    record->dataMatrixDecodeInfos = &m_zone->dataMatrixDecodeInfos;
    record->basedOnLocBinAndDeepAnalysisFlag = m_zone->GetBasedOnLocBinAndDeepAnalysisFlag();
    record->result = result;
    m_entity = record;
}

}  // namespace kjq
}  // namespace veltrosan
