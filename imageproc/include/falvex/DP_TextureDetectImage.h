#pragma once

#include <vector>

#include "falvex/DPTextureDetectResult.h"
#include "falvex/DP_BinarizeImage.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"

namespace veltrosan {

// Whether the binary image shows regular stripes, and their spacing.
class VT_API DP_TextureDetectImage : public DP_Template<DPTextureDetectResult, DP_BinarizeImage> {
public:
    DP_TextureDetectImage(DP_BinarizeImage* parent, std::vector<VTLX_TextureDetectionModeStruct>* modes);

    void CalcEntityData() override;

private:
    std::vector<VTLX_TextureDetectionModeStruct>* m_modes;
};

}  // namespace veltrosan
