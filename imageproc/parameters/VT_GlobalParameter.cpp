/*
 * Keeps the limit on total image dimension and maps it to and from a single JSON key.
 */
#include "falvex/VT_GlobalParameter.h"

namespace veltrosan {

VT_GlobalParameter::VT_GlobalParameter() : m_imageDimension(0)
{
    m_name = GetDefaultName();
}

const std::string& VT_GlobalParameter::GetDefaultName()
{
    static const std::string name = "gp_default";
    return name;
}

void VT_GlobalParameter::init()
{
    // Not the common keys: "Name" is refused here.
    static const std::vector<std::string> keys = {"MaxTotalImageDimension"};
    static const std::vector<int> minimums = {0};
    static const std::vector<int> maximums = {2147483647};
    InitIntMembers(keys, {&m_imageDimension}, minimums, maximums);
}

// The name is left out on purpose of symmetry with init(): ReadJson would refuse a "Name" key, so
// this output can be read back.
Json::Value VT_GlobalParameter::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["MaxTotalImageDimension"] = m_imageDimension;
    return out;
}

}  // namespace veltrosan
