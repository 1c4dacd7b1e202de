/*
 * Graph node for the scaled-down colour image; it creates the units and links them to those of the
 * colour image node.
 */
#include "falvex/PN_ColourImageAfterScalingDown.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_ColourImageAfterScalingDown::PN_ColourImageAfterScalingDown(VTParameterTree* tree, PN_ColourImage* parent, int scaleDownThreshold)
    : VTDelayObj<DW_ColourImageAfterScalingDown, PN_ColourImage>(IRUT_SCALED_DOWN_COLOUR_IMAGE, tree, parent)
{
    m_scaleDownThreshold = scaleDownThreshold;
    // The threshold is part of the hashed text, so nodes with different settings hash different
    // input: 2300 gives "ColourImageAfterScalingDown_SingleModeHash2300".
    m_modeHash = GenerateHashId("ColourImageAfterScalingDown_SingleModeHash" + std::to_string(scaleDownThreshold));
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_ColourImageAfterScalingDown::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(new DW_ColourImageAfterScalingDown(dataHashId, source ? source->GetImage() : nullptr, m_scaleDownThreshold));
}

void PN_ColourImageAfterScalingDown::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    // A unit that is already linked is left as it is.
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
