#pragma once

#include <map>
#include <string>
#include <vector>

#include "falvex/VT_LocationStruct.h"
#include "ostrune/TaskType.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One entry of "TargetROIDefOptions": which task settings run, and where.
class VT_API VT_TargetROIDef : public VT_ParameterFieldBase {
public:
    VT_TargetROIDef();

    std::string GetParaName() const override { return "TargetROIDef"; }
    std::string GetBaseName() const override { return m_baseName; }
    Json::Value GenerateJson(bool flag = false) const override;
    void init() override;

    const std::vector<std::string>& GetTaskSettingNameArray() const { return m_taskSettingNames; }
    void AddTaskSettingName(const std::string& name);
    void ClearTaskSettingNameArray() { m_taskSettingNames.clear(); }

    VT_LocationStruct& GetLocation() { return m_location; }
    const VT_LocationStruct& GetLocation() const { return m_location; }
    // Takes the offset; takes a copy of the filter when the given location
    // has one, else keeps this definition's filter.
    int SetLocation(const VT_LocationStruct& location);

    std::map<std::string, TaskType>& GetTaskTypeMap() { return m_taskTypes; }
    const std::map<std::string, TaskType>& GetTaskTypeMap() const { return m_taskTypes; }
    // TT_UNKNOWN for a name the map does not hold.
    TaskType GetTaskType(const std::string& taskName) const;
    // The built-in definition takes tasks of every kind.
    bool HasTaskType(TaskType type) const;

    // 0/1, kept and written back; -1 ("not given") gives 0.
    int GetPauseFlag() const { return ValueOrDefault(m_pauseFlag, 0); }
    bool IsDefault() const { return m_isDefault; }

    // Equal in every field, with its own copy of the filter.
    VTRef<VT_TargetROIDef> Copy() const;

    static const std::string& GetDefaultName();

private:
    std::vector<std::string> m_taskSettingNames;
    VT_LocationStruct m_location;
    int m_pauseFlag;
    std::string m_baseName;
    std::map<std::string, TaskType> m_taskTypes;
    bool m_isDefault;
};

}  // namespace veltrosan
