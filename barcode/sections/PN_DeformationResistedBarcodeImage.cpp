/*
 * Creates the deformation-resisted unit for a zone and decides whether it needs the transformed
 * grayscale stage at all. A zone that brings its own grayscale image skips that stage both when
 * parents are prepared and when the unit is linked.
 */
#include "sections/PN_DeformationResistedBarcodeImage.h"

#include "falvex/ModeHashValue.h"
#include "ostrune/ExactTypeFirstCast.h"

namespace veltrosan {
namespace kjq {

namespace {

// False for regions of other types and for zones without such an image; both take the normal route
// through the parent.
bool carriesOwnGrayImage(VTRegionObject* region)
{
    auto* zone = ExactTypeFirstCast<LocalizedBarcodeObject>(region);
    return zone && zone->GetGrayImageBeforeScale();
}

}  // namespace

PN_DeformationResistedBarcodeImage::PN_DeformationResistedBarcodeImage(VTParameterTree* tree,
                                                                       PN_TransformedGrayscaleImage* parent,
                                                                       KJQ_BarcodeReaderTaskSetting* setting,
                                                                       const DeformationResistingModeStruct& mode)
    : VTDelayObj(IRUT_DEFORMATION_RESISTED_BARCODE_IMAGE, tree, parent), m_setting(setting), m_mode(mode)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_DeformationResistedBarcodeImage::CalcData(const std::string& dataHashId, VTRegionObject* region,
                                                           void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // Null when the region is not a localized barcode.
    VTRef<LocalizedBarcodeObject> zone(ExactTypeFirstCast<LocalizedBarcodeObject>(region));
    return VTRef<DW_Base>(new DW_DeformationResistedBarcodeImage(dataHashId, source ? source->GetImage() : nullptr,
                                                                 &m_mode, zone, m_setting));
}

void PN_DeformationResistedBarcodeImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    // The flag is set with no parent linked, so the unit has to take its picture from the zone.
    if (carriesOwnGrayImage(region)) {
        unit->SetRequiredDataAvailableFlag(true);
        return;
    }
    if (!unit->IsRequiredDataAvailable())
        LinkParent(region, context, unit);
}

// Has to use the same test as SetRequiredData: if this skipped the parent for a zone that is
// linked later, the link would meet a stage that was never prepared here.
void PN_DeformationResistedBarcodeImage::PrepareParentData(VTRegionObject* region, void* context)
{
    if (!carriesOwnGrayImage(region))
        VTDelayObj::PrepareParentData(region, context);
}

}  // namespace kjq
}  // namespace veltrosan
