#pragma once

#include <string>
#include <vector>

#include "falvex/ImageProcessingModes.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How text zones are found and which zones count as text.
class VT_API VTLX_TextDetectionModeStruct : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultSensitivity = 3;

    explicit VTLX_TextDetectionModeStruct(TextDetectionMode mode);

    std::string GetParaName() const override { return "TextDetectionMode"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    int checkMembers(std::string& errorText) override;
    std::string ToString() const;

    // 1 to 9; -1 ("not given") gives the default.
    int GetSensitivity() const { return ValueOrDefault(sensitivity, kDefaultSensitivity); }

    TextDetectionMode mode;
    TextDetectionDirection direction = TDD_UNKNOWN;
    // Minimum and maximum character height and a 0/1 flag.
    std::vector<int> charHeightRange = {1, 1000, 1};
    int maxSpacingInALine = -1;  // -1: not given
    int sensitivity = kDefaultSensitivity;
};

}  // namespace veltrosan
