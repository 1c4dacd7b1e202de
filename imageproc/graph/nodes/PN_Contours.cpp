/*
 * Graph node for contours, placed below the text-removed binary image; it creates the units and
 * links them to their parent's.
 */
#include "falvex/PN_Contours.h"

namespace veltrosan {

PN_Contours::PN_Contours(VTParameterTree* tree, PN_TextRemovedBinaryImage* parent, ContourExtractModeStruct& mode)
    : VTDelayObj<DW_Contours, PN_TextRemovedBinaryImage>(IRUT_CONTOURS, tree, parent), m_mode(mode)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_Contours::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    // The unit is given the address of m_mode, which must stay valid for as long as the unit reads
    // it.
    return VTRef<DW_Base>(new DW_Contours(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_Contours::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
