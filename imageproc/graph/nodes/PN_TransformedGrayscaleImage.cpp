/*
 * Runs the grayscale transformation stage, which has the plain grayscale image as its one input.
 * The constructor hashes the mode, CalcData creates a unit for the source image and that mode, and
 * SetRequiredData links the parent.
 */
#include "falvex/PN_TransformedGrayscaleImage.h"

#include "falvex/ModeHashValue.h"

namespace veltrosan {

PN_TransformedGrayscaleImage::PN_TransformedGrayscaleImage(VTParameterTree* tree, PN_GrayscaleImage* parent, const VTLX_GrayscaleTransformationModeStruct& mode)
    : VTDelayObj<DW_TransformedGrayscaleImage, PN_GrayscaleImage>(IRUT_TRANSFORMED_GRAYSCALE_IMAGE, tree, parent), m_mode(mode)
{
    // m_modeHash is filled in before CommonFillAllHashId runs; keep this order.
    m_modeHash = CalcHashValueOfMode(m_mode);
    CommonFillAllHashId();
}

VTRef<DW_Base> PN_TransformedGrayscaleImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    return VTRef<DW_Base>(new DW_TransformedGrayscaleImage(dataHashId, source ? source->GetImage() : nullptr, &m_mode));
}

void PN_TransformedGrayscaleImage::SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit)
{
    DW_Base::LinkStep step(*unit);
    // Linking happens once per unit; later calls find it linked and leave.
    if (!step.Linked())
        LinkParent(region, context, unit);
}

}  // namespace veltrosan
