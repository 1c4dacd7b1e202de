#pragma once

#include "falvex/DW_TextureDetectionResult.h"
#include "falvex/PN_BinaryImage.h"

namespace veltrosan {

// The stripe texture of the binary image.
class VT_API PN_TextureDetectionResult : public VTDelayObj<DW_TextureDetectionResult, PN_BinaryImage> {
public:
    PN_TextureDetectionResult(VTParameterTree* tree, PN_BinaryImage* parent, const std::vector<VTLX_TextureDetectionModeStruct>& modes);

private:
    VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context) override;
    void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit) override;

    std::vector<VTLX_TextureDetectionModeStruct> m_modes;
};

}  // namespace veltrosan
