/*
 * Runs one queued task against the source image behind its output and reports how it went. Process
 * registers the unit as active under the image's owner, runs the task, and records a nonzero code
 * or an exception as an error on the image. It returns no status and does not signal completion;
 * FinishTask does that separately by closing the output and releasing the waiter. The log calls
 * share one tag, built in the constructor.
 */
#include "ostrune/VTTargetTaskUnit.h"

#include <new>
#include <sstream>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

constexpr int kTaskLogLevel = 9;

bool TaskLogging()
{
    return AllowLogging(kTaskLogLevel, kLogModeText) && VTLog::m_instance.AllowLogging(kTaskLogLevel, kLogModeText);
}

// The returned pointer holds no reference, so it is usable only while something else keeps the
// image alive.
VTSourceImageObject* SourceOf(const VTTaskOutput* output)
{
    if (output == nullptr || !output->GetTargetRegion())
        return nullptr;
    return output->GetTargetRegion()->GetSourceImageObject().get();
}

// Keeps the unit registered as running, under its capture's owner, for
// exactly the span of the task, and names that capture to the code the task
// runs on this thread.
class ActiveUnitScope {
public:
    ActiveUnitScope(DataCacheManager::Owner owner, VTTargetTaskUnit* unit)
        : m_owner(owner), m_unit(unit), m_current(owner)
    {
        VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->LoadActiveTaskUnit(m_owner, m_unit);
    }
    ~ActiveUnitScope()
    {
        VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->UnloadActiveTaskUnit(m_owner, m_unit);
    }
    // A copy would unregister the same unit a second time.
    ActiveUnitScope(const ActiveUnitScope&) = delete;
    ActiveUnitScope& operator=(const ActiveUnitScope&) = delete;

private:
    // Kept so that the unit is removed under the owner it was added to, without a second cache
    // lookup.
    DataCacheManager::Owner m_owner;
    VTTargetTaskUnit* m_unit;
    // Being a member, this outlives the destructor body, so the owner is still the thread's
    // current one while the unit is unregistered.
    DataCacheManager::CurrentOwnerScope m_current;
};

}  // namespace

VTTargetTaskUnit::VTTargetTaskUnit(VTTaskOutput* output, VTTargetTaskSetting* taskSetting, VTSemaphore* semaphore,
                                   unsigned int* priority)
    : m_priority(priority), m_taskSetting(taskSetting), m_output(output), m_semaphore(semaphore)
{
    // A unit built while logging is off keeps an empty tag, even if logging is switched on later.
    if (!TaskLogging())
        return;
    std::ostringstream tag;
    const VTSourceImageObject* source = SourceOf(output);
    const VT_TaskObjectBase* task = taskSetting ? taskSetting->GetTaskObject() : nullptr;
    tag << "[SourceIndex:";
    if (source)
        tag << source->GetLoadIndex();
    tag << "][TargetROI:" << (task ? task->GetTargetROIDefName() : std::string())
        << "][Task:" << (taskSetting ? taskSetting->GetTaskName() : std::string()) << "][Priority:";
    // Read once here; a later change of the shared priority does not reach the tag.
    if (priority)
        tag << *priority;
    tag << "]";
    m_logTag = tag.str();
}

void VTTargetTaskUnit::Process()
{
    if (TaskLogging())
        VTLog::m_instance.WriteTextLog(kTaskLogLevel, "TaskPriorityInfo TaskStart: %s", m_logTag.c_str());
    VTSourceImageObject* source = SourceOf(m_output);
    // No image, or one already timed out, ends the task quietly with no error added here.
    if (source == nullptr || source->IsTimeOut())
        return;
    VT_TaskObjectBase* task = m_taskSetting ? m_taskSetting->GetTaskObject() : nullptr;
    if (task == nullptr)
        return;
    // Declared outside the block because it is reported after the unit has been unregistered.
    int code = 0;
    {
        // The capture the image belongs to: the owner of its cache entry.
        ActiveUnitScope running(VTDataManagerPool::GetInstance()->GetCacheManager()->GetOwnerOf(source), this);
        // A product's task runs on a worker thread: an exception must not
        // end the worker, it fails this task like a returned error.
        try {
            code = task->ExecuteTask(m_output, m_semaphore);
        } catch (const std::bad_alloc&) {
            code = EC_NO_MEMORY;
        } catch (...) {
            code = EC_UNKNOWN;
        }
    }
    if (code != 0)
        source->AddErrorCodeInfo(static_cast<ErrorCode>(code), task->GetTargetROIDefName().c_str(),
                                 task->GetTaskName().c_str(), nullptr, nullptr);
}

void VTTargetTaskUnit::FinishTask()
{
    // The order matters: the result is in place before the state says finished, and the semaphore
    // comes last, so a woken waiter finds both.
    if (m_output) {
        m_output->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(nullptr)));
        m_output->SetState(VTTaskOutput::kFinished);
    }
    if (m_semaphore)
        m_semaphore->Produce();
    if (TaskLogging())
        VTLog::m_instance.WriteTextLog(kTaskLogLevel, "TaskPriorityInfo TaskEnd: %s", m_logTag.c_str());
}

void VTTargetTaskUnit::LogPush() const
{
    if (TaskLogging())
        VTLog::m_instance.WriteTextLog(kTaskLogLevel, "TaskPriorityInfo AppendTask: %s", m_logTag.c_str());
}

void VTTargetTaskUnit::LogPop() const
{
    if (TaskLogging())
        VTLog::m_instance.WriteTextLog(kTaskLogLevel, "TaskPriorityInfo TakeTask: %s", m_logTag.c_str());
}

}  // namespace veltrosan
