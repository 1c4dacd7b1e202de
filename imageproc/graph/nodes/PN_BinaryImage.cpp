/*
 * Graph node that creates binary image units and links each to its parent's unit.
 */
#include "falvex/PN_BinaryImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_BinaryImage::PN_BinaryImage(VTParameterTree* tree, PN_EnhancedGrayscaleImage* parent, const VTLX_BinarizationModeStruct& mode, int maxThreads)
    : VTDelayObj<DW_BinaryImage, PN_EnhancedGrayscaleImage>(IRUT_BINARY_IMAGE, tree, parent), m_mode(mode)
{
    m_maxThreads = maxThreads;
    // The mode hash is in place before CommonFillAllHashId fills the ids.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_BinaryImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // The unit receives a pointer to the node's own copy of the mode, so the node must outlive the
    // unit's use of it.
    return VTRef<DW_Base>(new DW_BinaryImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_maxThreads));
}

void PN_BinaryImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
