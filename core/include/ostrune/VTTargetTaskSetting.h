#pragma once

#include <string>

#include "ostrune/TaskType.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VT_TaskObjectBase.h"

namespace veltrosan {

// One task of a target ROI definition.
class VT_API VTTargetTaskSetting : public VTObjectBase {
public:
    VTTargetTaskSetting(const std::string& taskName, TaskType type) : m_taskName(taskName), m_taskType(type) {}

    const std::string& GetTaskName() const { return m_taskName; }
    TaskType GetTaskType() const { return m_taskType; }
    // A null object keeps the one installed.
    void SetTaskObject(VTRef<VT_TaskObjectBase> object)
    {
        if (object)
            m_taskObject = object;
    }
    VT_TaskObjectBase* GetTaskObject() const { return m_taskObject.get(); }
    bool AlreadySetTaskObject() const { return static_cast<bool>(m_taskObject); }
    void ActivateTask() { m_activated = true; }
    bool IsActivatedTask() const { return m_activated; }

private:
    std::string m_taskName;
    TaskType m_taskType;
    VTRef<VT_TaskObjectBase> m_taskObject;
    bool m_activated = false;
};

}  // namespace veltrosan
