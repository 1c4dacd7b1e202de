#pragma once

#include <string>
#include <utility>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// An integer range "MinValue".."MaxValue" inside fixed outer bounds. Range
// settings of the product libraries derive from it with their own bounds.
class VT_API VTLX_RangeStruct : public VT_ParameterFieldBase {
public:
    VTLX_RangeStruct(int minValue, int maxValue, std::pair<int, int> bounds);

    std::string GetParaName() const override { return "Range"; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;
    // -10038 when the maximum is below the minimum.
    int checkMembers(std::string& errorText) override;

    // -1 ("not given") gives the value the range was constructed with.
    int GetMinValue() const { return ValueOrDefault(minValue, m_initialMin); }
    int GetMaxValue() const { return ValueOrDefault(maxValue, m_initialMax); }
    const std::pair<int, int>& GetBounds() const { return bounds; }

    int minValue;
    int maxValue;
    std::pair<int, int> bounds;

private:
    int m_initialMin;
    int m_initialMax;
};

}  // namespace veltrosan
