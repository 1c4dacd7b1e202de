/*
 * Creates the decoding unit that ends a zone's chain. The unit gets the parent node itself, not a
 * finished parent image, along with the modes, the formats and whatever local images the zone
 * already carries.
 */
#include "sections/PN_DeblurModes.h"

#include "ostrune/ExactTypeFirstCast.h"

namespace veltrosan {
namespace kjq {

PN_DeblurModes::PN_DeblurModes(VTParameterTree* tree, PN_ScaleUpBarcodeImage* parent, int deblurLevel,
                               std::vector<DeblurModeStruct>& modes,
                               const std::vector<KJQ_BarcodeFormatSpecification*>* specifications,
                               std::uint64_t formats, int maxThreads, int returnZoneClarity)
    : VTDelayObj(IRUT_DECODED_BARCODES, tree, parent),
      m_deblurLevel(deblurLevel),
      m_modes(modes),
      m_specifications(specifications),
      m_formats(formats),
      m_maxThreads(maxThreads),
      m_returnZoneClarity(returnZoneClarity)
{
    // Uses the members, which are already set by the initializer list; the hash covers the deblur
    // level and the modes.
    m_modeHash = DeblurModeOperations::DeblurModesHashId(m_deblurLevel, m_modes);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_DeblurModes::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    PN_ScaleUpBarcodeImage* parent = GetPreviousNode();
    // The unit is built around the parent node, so without one the result is an empty reference.
    if (!parent)
        return VTRef<DW_Base>();
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // The caller holds the region: the unit takes the one reference it keeps.
    LocalizedBarcodeObject* zone = ExactTypeFirstCast<LocalizedBarcodeObject>(region);
    // For a region that is not a localized barcode the zone is null; the unit is still made, but
    // gets no local images.
    VTRef<DW_DeblurModes> unit = MakeRef<DW_DeblurModes>(
        dataHashId, parent, source ? source->GetImage() : nullptr, m_deblurLevel, &m_modes, m_specifications,
        m_formats, m_maxThreads, VTRef<LocalizedBarcodeObject>(zone), m_returnZoneClarity);
    // The zone's area in its local image is built when the loop runs.
    if (zone)
        unit->SetCodeAreaInLocBin(zone->GetLocalBinImage(), VTRef<KJQ_CodeArea>(), zone->GetTransMatFromSrcImage(),
                                  zone->GetLocalGrayImage());
    // The base reference is taken while unit still holds the object, so it survives the return.
    return VTRef<DW_Base>(unit.get());
}

}  // namespace kjq
}  // namespace veltrosan
