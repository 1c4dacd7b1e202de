#pragma once

#include "falvex/DW_EnhancedGrayscaleImage.h"
#include "falvex/PN_TransformedGrayscaleImage.h"

namespace veltrosan {

// The grayscale image under one enhancement mode.
class VT_API PN_EnhancedGrayscaleImage : public VTDelayObj<DW_EnhancedGrayscaleImage, PN_TransformedGrayscaleImage> {
public:
    PN_EnhancedGrayscaleImage(VTParameterTree* tree, PN_TransformedGrayscaleImage* parent, const VTLX_GrayscaleEnhancementModeStruct& mode);
    const VTLX_GrayscaleEnhancementModeStruct& GetGrayscaleEnhancementMode() const { return m_mode; }

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    VTLX_GrayscaleEnhancementModeStruct m_mode;
};

}  // namespace veltrosan
