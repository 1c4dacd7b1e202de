/*
 * Shrinks an image by a whole factor, so a scale of 4 gives 0.25 per axis; below 2 the input
 * itself is returned, not a copy.
 */
#include "falvex/DP_ScaleImageBase.h"

#include "falvex/VTTransform.h"

namespace veltrosan {

VTRef<VTMatrix> DP_ScaleImageBase::ScalingImage(VTRef<VTMatrix>& image, int scale)
{
    if (!image)
        return nullptr;
    if (scale < 2)
        return image;
    const float factor = 1.0f / static_cast<float>(scale);
    VTRef<VTMatrix> scaled(new VTMatrix());
    const bool binary = image->IsBinaryImage();
    VTTransform::Scale(image.get(), scaled.get(), factor, factor, binary ? 0 : 1);
    scaled->SetBinaryImage(binary);
    scaled->UpdateMatInfo();
    return scaled;
}

}  // namespace veltrosan
