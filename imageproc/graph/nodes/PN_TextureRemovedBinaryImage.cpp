/*
 * Runs the binarization stage that follows texture removal, combining three inputs: the
 * texture-removed grayscale parent, the texture detection result and the binary image that result
 * was computed from. PrepareParentData readies them in that order, and SetRequiredData attaches
 * them only when the two ancestors' units are both present.
 */
#include "falvex/PN_TextureRemovedBinaryImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_TextureRemovedBinaryImage::PN_TextureRemovedBinaryImage(VTParameterTree* tree,
                                                           PN_TextureRemovedGrayscaleImage* parent,
                                                           const VTLX_BinarizationModeStruct& mode, int maxThreads)
    : VTDelayObj<DW_TextureRemovedBinaryImage, PN_TextureRemovedGrayscaleImage>(IRUT_TEXTURE_REMOVED_BINARY_IMAGE, tree,
                                                                                parent),
      m_mode(mode), m_maxThreads(maxThreads)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TextureRemovedBinaryImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(
        new DW_TextureRemovedBinaryImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_maxThreads));
}

void PN_TextureRemovedBinaryImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    auto* textureNode = static_cast<PN_TextureDetectionResult*>(GetAncestorNode(IRUT_TEXTURE_DETECTION_RESULT));
    VTRef<DW_TextureDetectionResult> texture = textureNode ? textureNode->GetData(region, context, false) : nullptr;
    // Unlike a missing optional input, a missing texture result ends the call with the unit
    // unlinked.
    if (!texture)
        return;
    // The binary image is reached through the texture node instead of by id, so it is the very one
    // on which the texture was detected.
    PN_BinaryImage* binaryNode = textureNode->GetPreviousNode();
    VTRef<DW_BinaryImage> binary = binaryNode ? binaryNode->GetData(region, context, false) : nullptr;
    if (!binary)
        return;
    auto* own = static_cast<DW_TextureRemovedBinaryImage*>(unit);
    // Both setters wait until both units are known, so the unit is not left holding one without
    // the other.
    own->SetBinaryImage(binary.get());
    own->SetTextureDetectionResult(texture.get());
    LinkParent(region, context, unit);
}

void PN_TextureRemovedBinaryImage::PrepareParentData(VTRegionObject* region, void* context)
{
    Prepare(GetPreviousNode(), region, context);
    // The source is checked for a timeout between preparations, so no further stage starts once
    // time has run out.
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    auto* textureNode = static_cast<PN_TextureDetectionResult*>(GetAncestorNode(IRUT_TEXTURE_DETECTION_RESULT));
    // Without a texture node there is no route to the binary image either, so both remaining steps
    // are dropped.
    if (!textureNode)
        return;
    Prepare(textureNode, region, context);
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    Prepare(textureNode->GetPreviousNode(), region, context);
}

}  // namespace veltrosan
