/*
 * Keeps a task's results in a list behind one mutex, so threads can append, count and fetch at
 * once.
 */
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

void VTTaskOutput::AddTaskResult(VTRef<VTTaskOutputAtomResult> result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_results.push_back(std::move(result));
}

int VTTaskOutput::GetResultCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_results.size());
}

VTRef<VTTaskOutputAtomResult> VTTaskOutput::GetTaskResult(int index) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A bad index yields a null reference, so callers must check what they get.
    if (index < 0 || static_cast<size_t>(index) >= m_results.size())
        return nullptr;
    return m_results[static_cast<size_t>(index)];
}

}  // namespace veltrosan
