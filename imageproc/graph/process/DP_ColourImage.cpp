/*
 * Cuts the region out of the source image, or passes on the image itself when the region needs no
 * crop, and records the transform from source pixels to the result. Later processes build on this
 * to map their finds back.
 */
#include "falvex/DP_ColourImage.h"

#include "falvex/DataProcessHelpers.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

DP_ColourImage::DP_ColourImage(VTRegionObject* region)
    : DP_Template<VTMatrix, DP_NoneData>(region ? region->GetSourceImageObject().get() : nullptr), m_region(region)
{
    m_processName = "DP_ColourImage";
}

void DP_ColourImage::CalcEntityData()
{
    if (!m_region)
        return;
    // The region's id already carries the image's load number; never recomputed from pixels.
    m_outputHashId = m_region->GetRegionHashId();
    VTRef<VTSourceImageObject> source = m_region->GetSourceImageObject();
    VTRef<VTMatrix> image = GetSourceImageObjectMatrix(source);
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
    int width = 0;
    int height = 0;
    if (image && m_region->GetCropROITransMat(transform.get(), width, height)) {
        VTRef<VTMatrix> cropped(new VTMatrix());
        VTTransform::VTWarpPerspective(image.get(), cropped.get(), transform.get(), width, height,
                                       image->IsBinaryImage() ? 0 : 1, 0);
        // The crop is a new matrix, so the binary mark has to be carried over by hand.
        cropped->SetBinaryImage(image->IsBinaryImage());
        cropped->UpdateMatInfo();
        m_entity = cropped;
    } else {
        // Shared, not copied; empty if the source has no image.
        m_entity = image;
    }
    UpdateTransMatFromSrcImg(transform);
}

}  // namespace veltrosan
