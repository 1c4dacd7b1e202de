#pragma once

#include <string>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskSetting.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

// One schedulable unit: runs a task setting's task object on an output's
// target region. It owns none of its pointers.
class VT_API VTTargetTaskUnit : public VTObjectBase {
public:
    // priority points at the definition's priority on this image; the
    // router's queue runs the smallest value first.
    VTTargetTaskUnit(VTTaskOutput* output, VTTargetTaskSetting* taskSetting, VTSemaphore* semaphore,
                     unsigned int* priority);

    // Runs the task unless its image timed out; errors go to the image's records.
    void Process();
    // Appends the end marker, marks the output finished and signals once.
    void FinishTask();
    void LogPush() const;
    void LogPop() const;

    unsigned int GetPriority() const { return m_priority ? *m_priority : 0u; }
    VTTaskOutput* GetOutput() const { return m_output; }
    VTTargetTaskSetting* GetTaskSetting() const { return m_taskSetting; }
    const std::string& GetLogTag() const { return m_logTag; }

private:
    unsigned int* m_priority;
    VTTargetTaskSetting* m_taskSetting;
    VTTaskOutput* m_output;
    VTSemaphore* m_semaphore;
    std::string m_logTag;  // empty when level-9 text logging was off at construction
};

}  // namespace veltrosan
