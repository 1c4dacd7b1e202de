/*
 * Creates the candidate-zones unit for one localization mode and connects it to the earlier stages
 * it reads. The mode decides how far along the stages the node goes: LM_ONED_FAST_SCAN stops after
 * the enhanced grayscale image, LM_SCAN_DIRECTLY after the text zones, LM_CONNECTED_BLOCKS after
 * the contours, and other modes go on to the line segments. PrepareParentData and SetRequiredData
 * both follow this ladder and must be changed together, because a stage that is linked but not
 * prepared can leave the unit without its available flag.
 */
#include "sections/PN_CandidateBarcodeZones.h"

#include "falvex/ModeHashValue.h"
#include "falvex/PN_EnhancedGrayscaleImage.h"
#include "falvex/PN_TextureRemovedBinaryImage.h"

namespace veltrosan {
namespace kjq {

namespace {

// The cast is not checked at run time, so Node has to be the type that the tree keeps at this
// stage.
template <typename Node>
Node* ancestor(ParameterNodeBase* node, IntermediateResultUnitType stage)
{
    return static_cast<Node*>(node->GetAncestorNode(stage));
}

// A null node gives a null unit, so callers need only one test for a missing stage and a missing
// unit.
template <typename Node>
auto heldUnit(Node* node, VTRegionObject* region, void* context)
{
    return node ? node->GetData(region, context, false) : nullptr;
}

}  // namespace

PN_CandidateBarcodeZones::PN_CandidateBarcodeZones(VTParameterTree* tree, PN_LineSegments* parent,
                                                   const LocalizationModeStruct& mode, std::uint64_t formats,
                                                   VT_TaskSettingBase* setting)
    : VTDelayObj(IRUT_CANDIDATE_BARCODE_ZONES, tree, parent), m_mode(mode), m_formats(formats), m_setting(setting)
{
    // Hashes the node's own copy of the mode, and does so before the common ids are filled in.
    m_modeHash = CalcHashValueOfMode(m_mode);
    SetTag(m_modeHash.c_str());
    CommonFillAllHashId();
}

// A null region gives a unit without a source image, and a null context one without a decoder. The
// unit receives the address of m_mode, which belongs to this node.
VTRef<DW_Base> PN_CandidateBarcodeZones::CalcData(const std::string& dataHashId, VTRegionObject* region, void* context)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    VTRef<DW_CandidateBarcodeZones> unit = MakeRef<DW_CandidateBarcodeZones>(
        dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_formats, m_setting);
    if (context)
        unit->SetDecoder(VTRef<KJQ_CodeAreaDecoder>(static_cast<KJQ_CodeAreaDecoder*>(context)));
    return VTRef<DW_Base>(unit.get());
}

// Prepares the stages from first to last and checks the time limit between them, so a timeout
// stops before the next costly stage. The region must not be null, and one without a source image
// never counts as timed out.
void PN_CandidateBarcodeZones::PrepareParentData(VTRegionObject* region, void* context)
{
    auto timedOut = [region] {
        return region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut();
    };
    Prepare(ancestor<PN_EnhancedGrayscaleImage>(this, IRUT_ENHANCED_GRAYSCALE_IMAGE), region, context);
    if (timedOut() || mode() == LM_ONED_FAST_SCAN)
        return;
    Prepare(ancestor<PN_TextureRemovedGrayscaleImage>(this, IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE), region, context);
    if (timedOut())
        return;
    Prepare(ancestor<PN_TextZone>(this, IRUT_TEXT_ZONES), region, context);
    if (timedOut() || mode() == LM_SCAN_DIRECTLY)
        return;
    Prepare(ancestor<PN_TextRemovedBinaryImage>(this, IRUT_TEXT_REMOVED_BINARY_IMAGE), region, context);
    if (timedOut())
        return;
    Prepare(ancestor<PN_Contours>(this, IRUT_CONTOURS), region, context);
    if (timedOut() || mode() == LM_CONNECTED_BLOCKS)
        return;
    Prepare(GetPreviousNode(), region, context);
}

// Each early return leaves the available flag unset, so a unit with a missing input is not marked
// ready.
void PN_CandidateBarcodeZones::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    // Only the binarization mode of this node is used; no unit is fetched from it.
    auto* textureBinary = ancestor<PN_TextureRemovedBinaryImage>(this, IRUT_TEXTURE_REMOVED_BINARY_IMAGE);
    VTRef<DW_EnhancedGrayscaleImage> enhanced =
        heldUnit(ancestor<PN_EnhancedGrayscaleImage>(this, IRUT_ENHANCED_GRAYSCALE_IMAGE), region, context);
    if (!textureBinary || !enhanced)
        return;
    // Declared out here so the references outlive the branches and the raw pointers passed on
    // below stay valid. Stages the mode skips remain null: a fast scan passes null for all four.
    VTRef<DW_TextureRemovedGrayscaleImage> textureGray;
    VTRef<DW_TextZone> zones;
    VTRef<DW_TextRemovedBinaryImage> textRemoved;
    VTRef<DW_Contours> contours;
    if (mode() != LM_ONED_FAST_SCAN) {
        textureGray = heldUnit(ancestor<PN_TextureRemovedGrayscaleImage>(this, IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE),
                               region, context);
        if (!textureGray)
            return;
        zones = heldUnit(ancestor<PN_TextZone>(this, IRUT_TEXT_ZONES), region, context);
        if (!zones)
            return;
        if (mode() != LM_SCAN_DIRECTLY) {
            textRemoved = heldUnit(ancestor<PN_TextRemovedBinaryImage>(this, IRUT_TEXT_REMOVED_BINARY_IMAGE), region,
                                   context);
            if (!textRemoved)
                return;
            contours = heldUnit(ancestor<PN_Contours>(this, IRUT_CONTOURS), region, context);
            if (!contours)
                return;
        }
    }
    auto* typed = static_cast<DW_CandidateBarcodeZones*>(unit);
    typed->SetRequiredData(contours.get(), textRemoved.get(), textureGray.get(), enhanced.get(), zones.get(),
                           const_cast<VTLX_BinarizationModeStruct*>(&textureBinary->GetBinarizationMode()));
    // These three modes work without line segments, so they get the flag with no parent data
    // linked.
    if (mode() != LM_CONNECTED_BLOCKS && mode() != LM_SCAN_DIRECTLY && mode() != LM_ONED_FAST_SCAN) {
        PN_LineSegments* parent = GetPreviousNode();
        VTRef<DW_LineSegments> lines = heldUnit(parent, region, context);
        if (!lines)
            return;
        unit->SetParentData(lines.get());
    }
    unit->SetRequiredDataAvailableFlag(true);
}

}  // namespace kjq
}  // namespace veltrosan
