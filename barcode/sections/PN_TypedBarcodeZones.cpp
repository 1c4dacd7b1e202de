/*
 * Creates the typed-zones unit for one colour mode and collects its inputs from six image stages
 * and from the candidate zones above it. Loading the library also registers this node type and its
 * parent type with the localization section, which can then build its branches without naming
 * them.
 */
#include "sections/PN_TypedBarcodeZones.h"

#include "falvex/ModeHashValue.h"
#include "falvex/PN_BinaryImage.h"
#include "falvex/PN_ColourImage.h"
#include "falvex/PN_GrayscaleImage.h"
#include "falvex/PN_TextureDetectionResult.h"
#include "sections/LocalizationBranchNodes.h"

namespace veltrosan {
namespace kjq {

namespace {

// Passed to the binding as a template argument, so the receiving side can read the mode as a plain
// int.
int localizationModeOf(const PN_CandidateBarcodeZones& node)
{
    return static_cast<int>(node.GetLocalizationMode().GetMode());
}

// The localization section reaches its branches through these two node
// types; installed when the library loads.
[[maybe_unused]] const bool g_branchNodesInstalled = [] {
    // Runs during static initialization, so it must not depend on other globals that may not be
    // set up yet.
    SetLocalizationBranchNodes(LocalizationBranchNodeBinding<PN_TypedBarcodeZones, DW_TypedBarcodeZones,
                                                             PN_CandidateBarcodeZones, DW_CandidateBarcodeZones,
                                                             &localizationModeOf>::Make());
    // The value only gives the constant something to hold; the call above is what counts.
    return true;
}();

}  // namespace

namespace {

// The ancestor's held unit for region; false when the tree lacks the stage
// or the unit is missing.
template <typename Node, typename Unit>
bool fetch(ParameterNodeBase* self, IntermediateResultUnitType stage, VTRegionObject* region, void* context,
           Unit*& out)
{
    // The cast is unchecked: Node must match the stage asked for.
    auto* node = static_cast<Node*>(self->GetAncestorNode(stage));
    VTRef<Unit> unit = node ? node->GetData(region, context, false) : nullptr;
    // Here out only borrows the unit, as the local reference ends on return. It is written on
    // failure too, as null.
    out = unit.get();
    return out != nullptr;
}

}  // namespace

PN_TypedBarcodeZones::PN_TypedBarcodeZones(VTParameterTree* tree, PN_CandidateBarcodeZones* parent,
                                           const BarcodeColourModeStruct& colourMode, std::uint64_t formats,
                                           VT_TaskSettingBase* setting)
    : VTDelayObj(IRUT_LOCALIZED_BARCODES, tree, parent), m_colourMode(colourMode), m_formats(formats),
      m_setting(setting)
{
    // The hash covers the colour mode and is set before the tag and the common ids that follow.
    m_modeHash = CalcHashValueOfMode(m_colourMode);
    SetTag(m_modeHash.c_str());
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TypedBarcodeZones::CalcData(const std::string& dataHashId, VTRegionObject* region, void* context)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    VTRef<DW_TypedBarcodeZones> unit = MakeRef<DW_TypedBarcodeZones>(
        dataHashId, source ? source->GetImage() : nullptr, &m_colourMode, m_formats, m_setting);
    // The context is cast without a check, so anything non-null passed here must be a
    // KJQ_CodeAreaDecoder.
    if (context)
        unit->SetDecoder(VTRef<KJQ_CodeAreaDecoder>(static_cast<KJQ_CodeAreaDecoder*>(context)));
    return VTRef<DW_Base>(unit.get());
}

// Works in two steps, the six image units and then the candidate zones. The available flag is set
// only when both succeed.
void PN_TypedBarcodeZones::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    DW_TypedBarcodeZones::RequiredUnits units;
    // The chain stops at the first missing unit, so stages after it are not asked. If the
    // grayscale image is missing, for example, only the colour image and the grayscale image have
    // been looked up.
    const bool all =
        fetch<PN_ColourImage>(this, IRUT_COLOUR_IMAGE, region, context, units.colourImage) &&
        fetch<PN_GrayscaleImage>(this, IRUT_GRAYSCALE_IMAGE, region, context, units.grayscaleImage) &&
        fetch<PN_TransformedGrayscaleImage>(this, IRUT_TRANSFORMED_GRAYSCALE_IMAGE, region, context,
                                            units.transformedGray) &&
        fetch<PN_TextureDetectionResult>(this, IRUT_TEXTURE_DETECTION_RESULT, region, context, units.textureResult) &&
        fetch<PN_TextRemovedBinaryImage>(this, IRUT_TEXT_REMOVED_BINARY_IMAGE, region, context,
                                         units.textRemovedBinary) &&
        fetch<PN_BinaryImage>(this, IRUT_BINARY_IMAGE, region, context, units.binaryImage);
    if (!all)
        return;
    auto* typed = static_cast<DW_TypedBarcodeZones*>(unit);
    typed->SetRequiredData(units);
    PN_CandidateBarcodeZones* parent = GetPreviousNode();
    VTRef<DW_CandidateBarcodeZones> candidates = parent ? parent->GetData(region, context, false) : nullptr;
    // The image units are already stored by now, but without candidates the flag stays unset and
    // the unit does not count as ready.
    if (!candidates)
        return;
    unit->SetParentData(candidates.get());
    // Comes last, after the images and the parent data are both in place.
    unit->SetRequiredDataAvailableFlag(true);
}

}  // namespace kjq
}  // namespace veltrosan
