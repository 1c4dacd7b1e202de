#include "falvex/VT_TargetROIDef.h"

#include <algorithm>

namespace veltrosan {

VT_TargetROIDef::VT_TargetROIDef() : m_pauseFlag(0), m_isDefault(true)
{
    m_name = GetDefaultName();
}

const std::string& VT_TargetROIDef::GetDefaultName()
{
    static const std::string name = "roi_default";
    return name;
}

void VT_TargetROIDef::init()
{
    m_isDefault = false;
    VT_ParameterFieldBase::init();
    InitStringMembers({"BaseTargetROIDefName"}, {&m_baseName});
    static const std::vector<std::string> keys = {"PauseFlag"};
    static const std::vector<int> minimums = {0};
    static const std::vector<int> maximums = {1};
    InitIntMembers(keys, {&m_pauseFlag}, minimums, maximums);
    static const std::vector<std::string> listKeys = {"TaskSettingNameArray"};
    static const std::vector<bool> allowEmpty = {false};
    InitStringArrayMembers(listKeys, {&m_taskSettingNames}, allowEmpty);
    RegisterReader("Location", [this](const Json::Value& object, std::string& errorText) {
        return m_location.ReadJson(object["Location"], errorText, VTSkipKeys());
    });
}

Json::Value VT_TargetROIDef::GenerateJson(bool flag) const
{
    Json::Value out = VT_ParameterFieldBase::GenerateJson(flag);
    out["BaseTargetROIDefName"] = m_baseName;
    out["PauseFlag"] = m_pauseFlag;
    out["Location"] = m_location.GenerateJson(flag);
    if (!m_taskSettingNames.empty())
        out["TaskSettingNameArray"] = VT_ParameterFieldBase::GenerateJson<std::string>(m_taskSettingNames, flag);
    return out;
}

void VT_TargetROIDef::AddTaskSettingName(const std::string& name)
{
    addName(m_taskSettingNames, name);
}

int VT_TargetROIDef::SetLocation(const VT_LocationStruct& location)
{
    m_location.GetOffset() = location.GetOffset();
    if (location.GetReferenceObjectFilter())
        m_location.SetReferenceObjectFilter(location.GetReferenceObjectFilter()->Copy());
    return EC_OK;
}

TaskType VT_TargetROIDef::GetTaskType(const std::string& taskName) const
{
    auto it = m_taskTypes.find(taskName);
    return it == m_taskTypes.end() ? TT_UNKNOWN : it->second;
}

bool VT_TargetROIDef::HasTaskType(TaskType type) const
{
    if (m_isDefault)
        return true;
    return std::any_of(m_taskSettingNames.begin(), m_taskSettingNames.end(),
                       [&](const std::string& name) { return GetTaskType(name) == type; });
}

VTRef<VT_TargetROIDef> VT_TargetROIDef::Copy() const
{
    // The location's copy gives the new definition its own filter.
    return MakeRef<VT_TargetROIDef>(*this);
}

}  // namespace veltrosan
