#pragma once

#include <string>

#include "api/BarcodeModes.h"
#include "api/KJQ_ModeRecord.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"

namespace veltrosan {

// How warped codes are straightened, with the enhancement and binarization
// of the straightened image. Level and the nested records are not part of
// the text form.
class VT_API DeformationResistingModeStruct : public KJQ_ModeRecord<DeformationResistingMode> {
public:
    static constexpr int kDefaultLevel = 5;

    // DRM_GENERAL at level 5, enhanced by GEM_GENERAL and binarized by
    // local blocks closed with a rectangle.
    DeformationResistingModeStruct();
    // The level counts only for DRM_GENERAL; every other mode runs at 5.
    DeformationResistingModeStruct(DeformationResistingMode mode, int level);

    std::string GetParaName() const override { return "DeformationResistingModeStruct"; }
    void init() override;
    Json::Value GenerateJson(bool flag = false) const override;

    int level;
    VTLX_GrayscaleEnhancementModeStruct grayscaleEnhancementMode;
    VTLX_BinarizationModeStruct binarizationMode;
};

}  // namespace veltrosan
