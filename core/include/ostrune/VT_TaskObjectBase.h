#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class VTSemaphore;
class VTTaskOutput;

// The algorithm entity a recognition module creates for one task setting.
class VT_API VT_TaskObjectBase : public VTObjectBase {
public:
    VT_TaskObjectBase() = default;
    ~VT_TaskObjectBase() override = default;

    // Runs the task on output's target region. Each region found is appended
    // with VTTaskOutput::AddTaskResult followed by semaphore->Produce(); the
    // end marker is the unit's. Returns 0 or an error code. Several units of
    // one object may run at once on different regions.
    virtual int ExecuteTask(VTTaskOutput* output, VTSemaphore* semaphore) = 0;
    // Called once before the object is installed; stores both names.
    virtual int InitTaskSetting(void* taskSetting, const std::string& targetROIDefName, const std::string& taskName) = 0;

    const std::string& GetTaskName() const { return m_taskName; }
    const std::string& GetTargetROIDefName() const { return m_targetROIDefName; }
    void* GetContext() const { return m_context; }
    void SetContext(void* context) { m_context = context; }

protected:
    std::string m_taskName;
    std::string m_targetROIDefName;
    void* m_context = nullptr;  // the router's, never read by the core
};

}  // namespace veltrosan
