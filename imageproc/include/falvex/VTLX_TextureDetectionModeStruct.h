#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// The search for regular stripe texture.
class VT_API VTLX_TextureDetectionModeStruct : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultSensitivity = 5;

    VTLX_TextureDetectionModeStruct() = default;
    // The sensitivity is kept only for TDM_GENERAL_WIDTH_CONCENTRATION.
    VTLX_TextureDetectionModeStruct(TextureDetectionMode mode, int sensitivity);

    std::string GetParaName() const override { return "TextureDetectionMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;

    // 1 to 9; -1 ("not given") gives the default.
    int GetSensitivity() const { return ValueOrDefault(sensitivity, kDefaultSensitivity); }

    TextureDetectionMode mode = TDM_AUTO;
    int sensitivity = kDefaultSensitivity;
};

}  // namespace veltrosan
