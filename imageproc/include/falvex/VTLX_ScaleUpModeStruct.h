#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How and when a small code or text area is enlarged.
class VT_API VTLX_ScaleUpModeStruct : public VT_ParameterFieldBase {
public:
    VTLX_ScaleUpModeStruct() = default;
    VTLX_ScaleUpModeStruct(ScaleUpMode mode, int acuteAngleWithXThreshold, int moduleSizeThreshold,
                           int targetModuleSize, int letterHeightThreshold, int targetLetterHeight = 0);

    std::string GetParaName() const override { return "ScaleUpMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;

    // The arguments with -1 ("not given") replaced by their default 0.
    int GetModuleSizeThreshold() const { return ValueOrDefault(moduleSizeThreshold, 0); }
    int GetTargetModuleSize() const { return ValueOrDefault(targetModuleSize, 0); }
    int GetLetterHeightThreshold() const { return ValueOrDefault(letterHeightThreshold, 0); }
    int GetTargetLetterHeight() const { return ValueOrDefault(targetLetterHeight, 0); }

    ScaleUpMode mode = SUM_AUTO;
    int acuteAngleWithXThreshold = -1;  // degrees, 0 to 90; -1: not given
    int moduleSizeThreshold = 0;
    int targetModuleSize = 0;  // at most 0x7FFFFFF
    int letterHeightThreshold = 0;
    int targetLetterHeight = 0;
};

}  // namespace veltrosan
