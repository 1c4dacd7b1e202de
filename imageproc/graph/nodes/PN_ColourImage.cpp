#include "falvex/PN_ColourImage.h"

#include <cstdio>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

PN_ColourImage::PN_ColourImage(VTParameterTree* tree) : VTDelayObj<DW_ColourImage, PN_NoneNode>(IRUT_COLOUR_IMAGE, tree)
{
    m_modeHash = GenerateHashId(std::string("ColourImage_SingleModeHash"));
    m_sectionUUID = GenerateHashId(std::string("ColourImage_SectionUUID")) + "+1";
}

std::string PN_ColourImage::CalcDataHashId(VTRegionObject* region)
{
    VTSourceImageObject* source = region ? region->GetSourceImageObject().get() : nullptr;
    VTImageData* image = source ? source->GetImage() : nullptr;
    if (!image)
        return std::string();
    // The id the image was loaded with (it carries the load number), never one from pixels.
    const std::string imageId = source->GetHashID();
    VTRef<VTMatrix> transform = VTTransform::GetIdentityMatrix();
    // A region that needs no crop reports no size: it covers the whole image.
    int width = image->GetWidth();
    int height = image->GetHeight();
    region->GetCropROITransMat(transform.get(), width, height);
    std::string text;
    char value[64];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            std::snprintf(value, sizeof(value), "%f,", transform->GetMat().at<double>(r, c));
            text += value;
        }
    }
    text += "," + std::to_string(width) + "," + std::to_string(height);
    return GenerateHashId(imageId + text);
}

VTRef<DW_Base> PN_ColourImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    return VTRef<DW_Base>(new DW_ColourImage(dataHashId, VTRef<VTRegionObject>(region)));
}

}  // namespace veltrosan
