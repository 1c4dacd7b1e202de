/*
 * Runs the region predetection stage, whose inputs depend on the mode: the scaled-down colour
 * image is requested in either case, the grayscale parent only if UsesGrayscale() holds.
 * PrepareParentData and SetRequiredData branch on that same test, so a parent that was not
 * prepared is not linked either. CalcData builds the unit that SetRequiredData later fills.
 */
#include "falvex/PN_PredetectedRegions.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_PredetectedRegions::PN_PredetectedRegions(VTParameterTree* tree, PN_TransformedGrayscaleImage* parent,
                                             const VTLX_RegionPredetectionModeStruct& mode, int maxThreads)
    : VTDelayObj<DW_PredetectedRegions, PN_TransformedGrayscaleImage>(IRUT_PREDETECTED_REGIONS, tree, parent),
      m_mode(mode),
      m_maxThreads(maxThreads)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

// The lookup goes by id and the cast is unchecked, so the id must belong to a node of exactly this
// type. SetRequiredData allows for a null result.
PN_ColourImageAfterScalingDown* PN_PredetectedRegions::ScaledDownNode() const
{
    return static_cast<PN_ColourImageAfterScalingDown*>(GetAncestorNode(IRUT_SCALED_DOWN_COLOUR_IMAGE));
}

VTRef<DW_Base> PN_PredetectedRegions::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(
        new DW_PredetectedRegions(dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_maxThreads));
}

void PN_PredetectedRegions::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    auto* own = static_cast<DW_PredetectedRegions*>(unit);
    PN_ColourImageAfterScalingDown* scaledNode = ScaledDownNode();
    VTRef<DW_ColourImageAfterScalingDown> scaled =
        scaledNode ? scaledNode->GetData(region, context, false) : VTRef<DW_ColourImageAfterScalingDown>();
    // A missing colour image does not stop the linking; the unit then simply goes on without it.
    if (scaled)
        own->SetScaledDownColourImage(scaled.get());
    // Only the gray contrast mode reads the grayscale image; the others
    // search the scaled-down colour image alone.
    if (UsesGrayscale())
        LinkParent(region, context, unit);
    else
        unit->SetRequiredDataAvailableFlag(true);
}

void PN_PredetectedRegions::PrepareParentData(VTRegionObject* region, void* context)
{
    // The parent is left unprepared when the mode ignores it, which saves computing a grayscale
    // image nobody reads. The branch must stay in step with the one in SetRequiredData.
    if (UsesGrayscale())
        Prepare(GetPreviousNode(), region, context);
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    Prepare(ScaledDownNode(), region, context);
}

}  // namespace veltrosan
