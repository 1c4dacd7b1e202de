#pragma once

#include "falvex/DW_ColourImage.h"
#include "falvex/PN_NoneNode.h"

namespace veltrosan {

// Root stage of the image chain: the region's colour image.
class VT_API PN_ColourImage : public VTDelayObj<DW_ColourImage, PN_NoneNode> {
public:
    explicit PN_ColourImage(VTParameterTree* tree);

    // Depends on the source image's id and the crop only, so regions with the
    // same crop of one image share their colour image.
    std::string CalcDataHashId(VTRegionObject* region) override;

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
};

}  // namespace veltrosan
