#include "falvex/VTLX_RangeStruct.h"

namespace veltrosan {

VTLX_RangeStruct::VTLX_RangeStruct(int minValue, int maxValue, std::pair<int, int> bounds)
    : minValue(minValue), maxValue(maxValue), bounds(bounds), m_initialMin(minValue), m_initialMax(maxValue)
{
}

void VTLX_RangeStruct::init()
{
    InitIntMembers({"MinValue", "MaxValue"}, {&minValue, &maxValue}, {bounds.first, bounds.first},
                   {bounds.second, bounds.second});
}

int VTLX_RangeStruct::checkMembers(std::string& errorText)
{
    // Compare what users will see: "-1" stands for the constructed value.
    if (GetMaxValue() < GetMinValue()) {
        errorText = GetParaName() + " error: min > max.";
        return EC_PARAMETER_VALUE_INVALID;
    }
    return EC_OK;
}

Json::Value VTLX_RangeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["MinValue"] = minValue;
    out["MaxValue"] = maxValue;
    return out;
}

}  // namespace veltrosan
