/*
 * Runs the line segment stage of the processing graph: a node keeps one extraction mode and a
 * thread count and builds DW_LineSegments units from them. PrepareParentData readies the contours
 * parent and the transformed grayscale ancestor, CalcData creates the unit around the source
 * image, and SetRequiredData attaches the inputs to it.
 */
#include "falvex/PN_LineSegments.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_LineSegments::PN_LineSegments(VTParameterTree* tree, PN_Contours* parent, const VTLX_LineExtractionModeStruct& mode,
                                 int maxThreads)
    : VTDelayObj<DW_LineSegments, PN_Contours>(IRUT_LINE_SEGMENTS, tree, parent), m_mode(mode),
      m_maxThreads(maxThreads)
{
    // Only the mode enters this hash, so nodes that differ in thread count alone get the same
    // value.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_LineSegments::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(
        new DW_LineSegments(dataHashId, source ? source->GetImage() : nullptr, &m_mode, m_maxThreads));
}

void PN_LineSegments::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    if (step.Linked())
        return;
    auto* transformedNode =
        static_cast<PN_TransformedGrayscaleImage*>(GetAncestorNode(IRUT_TRANSFORMED_GRAYSCALE_IMAGE));
    VTRef<DW_TransformedGrayscaleImage> transformed =
        transformedNode ? transformedNode->GetData(region, context, false) : nullptr;
    // The transformed image is optional here: when it is absent the parent is still linked.
    if (transformed)
        static_cast<DW_LineSegments*>(unit)->SetTransformedGrayscaleImage(transformed.get());
    LinkParent(region, context, unit);
}

void PN_LineSegments::PrepareParentData(VTRegionObject* region, void* context)
{
    Prepare(GetPreviousNode(), region, context);
    // A timed-out source skips the second preparation. region is dereferenced, so unlike in
    // CalcData it must not be null.
    if (region->GetSourceImageObject() && region->GetSourceImageObject()->IsTimeOut())
        return;
    Prepare(static_cast<PN_TransformedGrayscaleImage*>(GetAncestorNode(IRUT_TRANSFORMED_GRAYSCALE_IMAGE)), region,
            context);
}

}  // namespace veltrosan
