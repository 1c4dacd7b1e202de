/*
 * Keeps one reference cache per key, created on first use, and forwards retain and release calls
 * to it.
 */
#include "falvex/VTIntermediateResultRefPool.h"

namespace veltrosan {

VTIntermediateResultRefPool VTIntermediateResultRefPool::m_instance;

VTUnitRefCache& VTIntermediateResultRefPool::Queue(const char* key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::unique_ptr<VTUnitRefCache>& queue = m_queues[key ? key : ""];
    if (!queue)
        queue.reset(new VTUnitRefCache());
    // Used by callers after m_lock is released; the unique_ptr keeps the cache at a fixed address
    // while other keys are added.
    return *queue;
}

void VTIntermediateResultRefPool::RetainCache(const char* key, VTObjectBase* object)
{
    Queue(key).RetainCache(object);
}

void VTIntermediateResultRefPool::ReleaseCache(const char* key, VTObjectBase* object)
{
    Queue(key).ReleaseCache(object);
}

bool VTIntermediateResultRefPool::HasReference(const char* key) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Looks up with find, so a mere query creates no queue.
    auto it = m_queues.find(key ? key : "");
    return it != m_queues.end() && !it->second->IsEmpty();
}

}  // namespace veltrosan
