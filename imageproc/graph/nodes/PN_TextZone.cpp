/*
 * Runs the text detection stage on top of the texture-removed binary image. CalcData passes the
 * detection mode, format mask and thread limit to a new DW_TextZone, and SetRequiredData links the
 * parent as its one input.
 */
#include "falvex/PN_TextZone.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_TextZone::PN_TextZone(VTParameterTree* tree, PN_TextureRemovedBinaryImage* parent,
                         const VTLX_TextDetectionModeStruct& mode, unsigned long long formatMask, int maxThreads)
    : VTDelayObj<DW_TextZone, PN_TextureRemovedBinaryImage>(IRUT_TEXT_ZONES, tree, parent), m_mode(mode),
      m_formatMask(formatMask), m_maxThreads(maxThreads)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TextZone::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    // A null region is accepted and gives a unit with a null image.
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(
        new DW_TextZone(dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_formatMask, m_maxThreads));
}

void PN_TextZone::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    // A unit that is already linked is left as it is, so repeated calls do no further work.
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
