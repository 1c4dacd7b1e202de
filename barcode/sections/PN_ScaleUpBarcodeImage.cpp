/*
 * Makes one scaled-up image unit per request for its mode and links it to the complemented image
 * before it.
 */
#include "sections/PN_ScaleUpBarcodeImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {
namespace kjq {

PN_ScaleUpBarcodeImage::PN_ScaleUpBarcodeImage(VTParameterTree* tree, PN_ComplementedBarcodeImage* parent, const VTLX_ScaleUpModeStruct& mode)
    : VTDelayObj(IRUT_SCALED_UP_BARCODE_IMAGE, tree, parent), m_mode(mode)
{
    // Hashes the stored copy of the mode first, then fills in the common ids.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_ScaleUpBarcodeImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // The image is null when the region or its source object is missing.
    return VTRef<DW_Base>(new DW_ScaleUpBarcodeImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_ScaleUpBarcodeImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    // Links only while the unit still lacks its data.
    if (!unit->IsRequiredDataAvailable())
        LinkParent(region, context, unit);
}

}  // namespace kjq
}  // namespace veltrosan
