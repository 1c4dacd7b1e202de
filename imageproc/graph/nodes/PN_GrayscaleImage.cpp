/*
 * Graph node for the grayscale image, fed by the scaled-down colour image node.
 */
#include "falvex/PN_GrayscaleImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_GrayscaleImage::PN_GrayscaleImage(VTParameterTree* tree, PN_ColourImageAfterScalingDown* parent, const VTLX_ColourConversionModeStruct& mode)
    : VTDelayObj<DW_GrayscaleImage, PN_ColourImageAfterScalingDown>(IRUT_GRAYSCALE_IMAGE, tree, parent), m_mode(mode)
{
    // Hashes the stored copy, the same object whose address CalcData hands to the units, and does
    // so before the ids are filled.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_GrayscaleImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(new DW_GrayscaleImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_GrayscaleImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    // The test sits inside the LinkStep's lifetime, so the check and the linking belong to one
    // step.
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
