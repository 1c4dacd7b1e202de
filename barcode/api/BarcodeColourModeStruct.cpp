#include "api/BarcodeColourModeStruct.h"

#include <vector>

namespace veltrosan {

void BarcodeColourModeStruct::init()
{
    KJQ_ModeRecord::init();
    static const std::vector<std::string> keys = {"LightReflection"};
    static const std::vector<int> minimums = {0};
    static const std::vector<int> maximums = {1};
    InitIntMembers(keys, {&lightReflection}, minimums, maximums);
}

Json::Value BarcodeColourModeStruct::GenerateJson(bool flag) const
{
    Json::Value out = KJQ_ModeRecord::GenerateJson(flag);
    out["LightReflection"] = lightReflection;
    return out;
}

std::string BarcodeColourModeStruct::ToString() const
{
    if (mode == BICM_DARK_ON_LIGHT)
        return "[BICM_DARK_ON_LIGHT]";
    if (mode == BICM_DARK_ON_LIGHT_DARK_SURROUNDING)
        return "[BICM_DARK_ON_LIGHT_DARK_SURROUNDING]";
    return std::string();
}

}  // namespace veltrosan
