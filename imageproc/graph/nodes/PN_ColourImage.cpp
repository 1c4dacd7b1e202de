#include "falvex/PN_ColourImage.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "falvex/DataProcessHashIds.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

PN_ColourImage::PN_ColourImage(VTParameterTree* tree) : VTDelayObj<DW_ColourImage, PN_NoneNode>(IRUT_COLOUR_IMAGE, tree)
{
    m_modeHash = GenerateHashId(std::string("ColourImage_SingleModeHash"));
    SetSectionUUID(GenerateHashId(std::string("ColourImage_SectionUUID")) + "+1");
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
    // Each entry as printf's "%f," writes it, cut at 63 characters (only
    // values past 1e55 get there); to_chars gives the same digits cheaper.
    constexpr std::size_t kEntryWidth = 63;
    std::string text = imageId;
    char value[512];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            char* end = std::to_chars(value, value + sizeof(value) - 1, transform->GetMat().at<double>(r, c),
                                      std::chars_format::fixed, 6)
                            .ptr;
            *end++ = ',';
            text.append(value, std::min(static_cast<std::size_t>(end - value), kEntryWidth));
        }
    }
    text += "," + std::to_string(width) + "," + std::to_string(height);
    return GenerateHashId(text);
}

VTRef<DW_Base> PN_ColourImage::CalcData(const std::string& dataHashId, VTRegionObject* region, void*)
{
    return VTRef<DW_Base>(new DW_ColourImage(dataHashId, VTRef<VTRegionObject>(region)));
}

}  // namespace veltrosan
