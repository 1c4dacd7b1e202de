#pragma once

#include <string>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How line segments are taken from contours.
class VT_API VTLX_LineExtractionModeStruct : public VT_ParameterFieldBase {
public:
    VTLX_LineExtractionModeStruct() = default;
    explicit VTLX_LineExtractionModeStruct(LineExtractionMode mode) : mode(mode) {}

    std::string GetParaName() const override { return "LineExtractionMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    std::string ToString() const;

    LineExtractionMode mode = LEM_GENERAL;
};

}  // namespace veltrosan
