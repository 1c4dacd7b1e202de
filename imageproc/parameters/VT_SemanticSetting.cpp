#include "falvex/VT_SemanticSetting.h"

namespace veltrosan {

VT_SemanticSetting::VT_SemanticSetting()
{
    m_name = GetDefaultName();
}

const std::string& VT_SemanticSetting::GetDefaultName()
{
    static const std::string name = "semantic_default";
    return name;
}

void VT_SemanticSetting::init()
{
    VT_ParameterFieldBase::init();
    static const std::vector<std::string> keys = {"TaskSettingNameArray"};
    static const std::vector<bool> allowEmpty = {false};
    InitStringArrayMembers(keys, {&m_taskSettingNames}, allowEmpty);
    RegisterReader("ReferenceObjectFilter", [this](const Json::Value& object, std::string& errorText) {
        // Even a null filter makes one with the defaults.
        if (!m_filter)
            m_filter = MakeRef<VT_ReferenceObjectFilter>();
        return m_filter->ReadJson(object["ReferenceObjectFilter"], errorText, VTSkipKeys());
    });
}

Json::Value VT_SemanticSetting::GenerateJson(bool flag) const
{
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    if (m_filter)
        out["ReferenceObjectFilter"] = m_filter->GenerateJson(flag);
    out["TaskSettingNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_taskSettingNames, flag);
    return out;
}

}  // namespace veltrosan
