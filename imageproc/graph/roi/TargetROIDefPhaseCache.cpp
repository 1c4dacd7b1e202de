/*
 * Finds a task's phase cache by name; the map keeps ownership, unknown names give null.
 */
#include "falvex/TargetROIDefPhaseCache.h"

namespace veltrosan {

TaskPhaseCache* TargetROIDefPhaseCache::GetTaskPhase(const std::string& taskName) const
{
    auto it = m_taskPhases.find(taskName);
    return it == m_taskPhases.end() ? nullptr : it->second.get();
}

}  // namespace veltrosan
