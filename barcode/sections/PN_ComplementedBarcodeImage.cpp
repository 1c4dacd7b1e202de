/*
 * Makes one complemented-image unit per request for its mode and links it to the
 * deformation-resisted stage before it.
 */
#include "sections/PN_ComplementedBarcodeImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {
namespace kjq {

PN_ComplementedBarcodeImage::PN_ComplementedBarcodeImage(VTParameterTree* tree, PN_DeformationResistedBarcodeImage* parent, const BarcodeComplementModeStruct& mode)
    : VTDelayObj(IRUT_COMPLEMENTED_BARCODE_IMAGE, tree, parent), m_mode(mode)
{
    // The mode hash is stored before the common ids are filled in.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_ComplementedBarcodeImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // Without a region or its source object, the unit is created with a null image.
    return VTRef<DW_Base>(new DW_ComplementedBarcodeImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_ComplementedBarcodeImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    // Units already marked available are not linked a second time.
    if (!unit->IsRequiredDataAvailable())
        LinkParent(region, context, unit);
}

}  // namespace kjq
}  // namespace veltrosan
