#pragma once

#include <string>

#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// How far around a patch code its bars are searched: per side, as a
// percentage of the code (1 to 50) or in pixels.
class VT_API PatchCodeSearchingMarginStruct : public VT_ParameterFieldBase {
public:
    static constexpr int kDefaultMargin = 20;

    std::string GetParaName() const override { return "PatchCodeSearchingMargin"; }
    // Reads "MeasuredByPercentage" before the margins, whose bounds it sets.
    int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys()) override;
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    int left = kDefaultMargin;
    int right = kDefaultMargin;
    int top = kDefaultMargin;
    int bottom = kDefaultMargin;
    int measuredByPercentage = 1;

private:
    int readBounded(const Json::Value& object, const std::string& key, int high, int& member,
                    std::string& errorText) const;
};

}  // namespace veltrosan
