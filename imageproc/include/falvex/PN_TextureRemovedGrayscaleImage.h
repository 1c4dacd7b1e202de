#pragma once

#include "falvex/DW_TextureRemovedGrayscaleImage.h"
#include "falvex/PN_TextureDetectionResult.h"

namespace veltrosan {

// The enhanced grayscale image with stripe texture removed.
class VT_API PN_TextureRemovedGrayscaleImage
    : public VTDelayObj<DW_TextureRemovedGrayscaleImage, PN_TextureDetectionResult> {
public:
    PN_TextureRemovedGrayscaleImage(VTParameterTree* tree, PN_TextureDetectionResult* parent,
                                    const VTLX_GrayscaleEnhancementModeStruct& mode);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;
    void PrepareParentData(VTRegionObject* region, void* context) override;

    VTLX_GrayscaleEnhancementModeStruct m_mode;
};

}  // namespace veltrosan
