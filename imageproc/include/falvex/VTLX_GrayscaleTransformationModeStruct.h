#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Whether the grayscale image is kept, inverted or both.
class VT_API VTLX_GrayscaleTransformationModeStruct : public VT_ParameterFieldBase {
public:
    VTLX_GrayscaleTransformationModeStruct() = default;
    explicit VTLX_GrayscaleTransformationModeStruct(GrayscaleTransformationMode mode) : mode(mode) {}

    std::string GetParaName() const override { return "GrayscaleTransformationMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;
    GrayscaleTransformationMode GetMode() const { return mode; }

    GrayscaleTransformationMode mode = GTM_AUTO;
};

}  // namespace veltrosan
