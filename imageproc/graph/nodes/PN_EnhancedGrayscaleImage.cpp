/*
 * Graph node for the enhanced grayscale image, placed below the transformed grayscale node.
 */
#include "falvex/PN_EnhancedGrayscaleImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_EnhancedGrayscaleImage::PN_EnhancedGrayscaleImage(VTParameterTree* tree, PN_TransformedGrayscaleImage* parent, const VTLX_GrayscaleEnhancementModeStruct& mode)
    : VTDelayObj<DW_EnhancedGrayscaleImage, PN_TransformedGrayscaleImage>(IRUT_ENHANCED_GRAYSCALE_IMAGE, tree, parent), m_mode(mode)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_EnhancedGrayscaleImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // A region without a source object still yields a unit, with a null image. The mode pointer
    // refers to this node's copy, not to the constructor's argument.
    return VTRef<DW_Base>(new DW_EnhancedGrayscaleImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_EnhancedGrayscaleImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    // Linking is done once; a repeated call finds the step linked and changes nothing.
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
