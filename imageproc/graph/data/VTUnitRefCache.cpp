/*
 * A locked list of references that keeps objects alive until they are released.
 */
#include "falvex/VTUnitRefCache.h"

namespace veltrosan {

void VTUnitRefCache::RetainCache(VTObjectBase* object)
{
    if (!object)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_refs.emplace_back(object);
}

void VTUnitRefCache::ReleaseCache(VTObjectBase* object)
{
    VTRef<VTObjectBase> dropped;  // released after the lock, in case it is the last reference
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_refs.begin(); it != m_refs.end(); ++it) {
            // Drops one entry per call: an object retained twice and released once stays in the
            // list. Leaving the loop at once matters, since erase invalidates the iterator.
            if (it->get() == object) {
                dropped = std::move(*it);
                m_refs.erase(it);
                break;
            }
        }
    }
}

bool VTUnitRefCache::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_refs.empty();
}

}  // namespace veltrosan
