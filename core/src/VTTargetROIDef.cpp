/*
 * Links definitions as parents and children and activates their task settings. Either Add call
 * records the link on both sides, so calling both for the same pair would enter it twice.
 */
#include "ostrune/VTTargetROIDef.h"

namespace veltrosan {

void VTTargetROIDef::AddParentDefNode(VTTargetROIDef* parent)
{
    m_parentDefNodes.push_back(parent);
    parent->m_childDefNodes.push_back(this);
}

void VTTargetROIDef::AddChildDefNode(VTTargetROIDef* child)
{
    m_childDefNodes.push_back(child);
    child->m_parentDefNodes.push_back(this);
}

void VTTargetROIDef::RegisterListener(TargetROIDefEventListener* listener)
{
    m_listeners.insert(listener);
}

void VTTargetROIDef::ActivateAllTask()
{
    for (auto& task : m_setting.taskSettings) {
        if (task.second)
            task.second->ActivateTask();
    }
}

void VTTargetROIDef::ActivateTaskByAtomicTypeFlag(const bool* flags)
{
    for (auto& task : m_setting.taskSettings) {
        VTTargetTaskSetting* setting = task.second.get();
        // Empty entries and tasks that are already active are passed over.
        if (!setting || setting->IsActivatedTask())
            continue;
        // Indexes follow the atomic result types: text line, barcode, frame.
        const TaskType type = setting->GetTaskType();
        // The task type is itself the index into flags, which is read only for these three types.
        if ((type == TT_TEXT || type == TT_BARCODE || type == TT_TABLE) && flags[type])
            setting->ActivateTask();
    }
}

}  // namespace veltrosan
