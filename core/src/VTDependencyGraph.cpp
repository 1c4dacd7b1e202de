#include "ostrune/VTDependencyGraph.h"

#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {

bool VTDependencyGraph::AddTargetROIDefNode(const std::string& name, VTTargetROIDef* node)
{
    if (name.empty() || m_targetDefNodes.count(name) != 0)
        return false;
    m_targetDefNodes.emplace(name, VTRef<VTTargetROIDef>(node));
    return true;
}

void VTDependencyGraph::CheckPriorityOverflow()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_priorityCounter >= 0)
        return;
    DataCacheManager* cache = VTDataManagerPool::GetInstance()->GetCacheManager();
    // No image of ours is in flight, so no priority needs to stay ordered
    // against the counter: start again rather than stay negative for good.
    if (!cache->HasEntries(this)) {
        m_priorityCounter = 0;
        return;
    }
    unsigned int d = cache->UpdatePriority(this, m_priorityStep);
    if (d != 0)
        m_priorityCounter = static_cast<int>(static_cast<unsigned int>(m_priorityCounter) - d);
    // An image still cached from long ago holds the smallest priority at the
    // step: shrink the span between it and the newer ones instead, or the
    // counter would stay negative and wrap onto the old priorities.
    while (m_priorityCounter < 0) {
        d = cache->ClosePriorityGap(this, static_cast<unsigned int>(m_priorityCounter), m_priorityStep);
        if (d == 0)
            break;
        m_priorityCounter = static_cast<int>(static_cast<unsigned int>(m_priorityCounter) - d);
    }
}

int VTDependencyGraph::GetPriorityCounter() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_priorityCounter;
}

}  // namespace veltrosan
