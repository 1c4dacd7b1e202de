/*
 * Runs the texture detection stage on the binary image. The node keeps its own list of modes, from
 * which the constructor derives the hash and CalcData builds the unit; SetRequiredData then links
 * the parent once.
 */
#include "falvex/PN_TextureDetectionResult.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_TextureDetectionResult::PN_TextureDetectionResult(VTParameterTree* tree, PN_BinaryImage* parent, const std::vector<VTLX_TextureDetectionModeStruct>& modes)
    : VTDelayObj<DW_TextureDetectionResult, PN_BinaryImage>(IRUT_TEXTURE_DETECTION_RESULT, tree, parent), m_modes(modes)
{
    // The hash is taken over the whole list rather than a single mode.
    m_modeHash = CalcHashValueOfModesVec(m_modes);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TextureDetectionResult::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // The unit receives the address of the node's member, not of the constructor argument.
    return VTRef<DW_Base>(new DW_TextureDetectionResult(dataHashId, source ? source->GetImage() : nullptr, &m_modes));
}

void PN_TextureDetectionResult::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
