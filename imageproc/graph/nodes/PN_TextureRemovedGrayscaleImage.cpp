/*
 * Runs the stage that produces a grayscale image with texture removed, using the texture detection
 * parent plus two earlier images: the enhanced grayscale image and the transformed one it was made
 * from. PrepareParentData readies the three, stopping at a timeout, and SetRequiredData hands them
 * to the unit that CalcData created.
 */
#include "falvex/PN_TextureRemovedGrayscaleImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_TextureRemovedGrayscaleImage::PN_TextureRemovedGrayscaleImage(VTParameterTree* tree,
                                                                 PN_TextureDetectionResult* parent,
                                                                 const VTLX_GrayscaleEnhancementModeStruct& mode)
    : VTDelayObj<DW_TextureRemovedGrayscaleImage, PN_TextureDetectionResult>(IRUT_TEXTURE_REMOVED_GRAYSCALE_IMAGE,
                                                                            tree, parent),
      m_mode(mode)
{
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TextureRemovedGrayscaleImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    // A null region gives a unit with a null image instead of a failure.
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(new DW_TextureRemovedGrayscaleImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_TextureRemovedGrayscaleImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    auto* enhancedNode = static_cast<PN_EnhancedGrayscaleImage*>(GetAncestorNode(IRUT_ENHANCED_GRAYSCALE_IMAGE));
    VTRef<DW_EnhancedGrayscaleImage> enhanced = enhancedNode ? enhancedNode->GetData(region, context, false) : nullptr;
    // Both earlier images are mandatory. If either is missing the method returns before touching
    // the unit's inputs, and LinkParent is not reached.
    if (!enhanced)
        return;
    // Taking the predecessor of the enhanced node guarantees that the two images belong to the
    // same branch of the graph.
    PN_TransformedGrayscaleImage* transformedNode = enhancedNode->GetPreviousNode();
    VTRef<DW_TransformedGrayscaleImage> transformed =
        transformedNode ? transformedNode->GetData(region, context, false) : nullptr;
    if (!transformed)
        return;
    auto* own = static_cast<DW_TextureRemovedGrayscaleImage*>(unit);
    own->SetTransformedGrayscaleImage(transformed.get());
    own->SetEnhancedGrayscaleImage(enhanced.get());
    LinkParent(region, context, unit);
}

void PN_TextureRemovedGrayscaleImage::PrepareParentData(VTRegionObject* region, void* context)
{
    Prepare(GetPreviousNode(), region, context);
    // Each preparation may use up the remaining time, so the source is asked again before the next
    // one starts.
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    auto* enhancedNode = static_cast<PN_EnhancedGrayscaleImage*>(GetAncestorNode(IRUT_ENHANCED_GRAYSCALE_IMAGE));
    if (!enhancedNode)
        return;
    Prepare(enhancedNode, region, context);
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    // This is the same node SetRequiredData reads from; changing the route in one method requires
    // changing it in the other.
    Prepare(enhancedNode->GetPreviousNode(), region, context);
}

}  // namespace veltrosan
