#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "falvex/VTUnitRefCache.h"

namespace veltrosan {

// Process-wide store of the references applications keep to published units
// (a unit's Retain()/Release()), by the unit's hash id.
class VT_API VTIntermediateResultRefPool {
public:
    VTIntermediateResultRefPool() = default;
    VTIntermediateResultRefPool(const VTIntermediateResultRefPool&) = delete;
    VTIntermediateResultRefPool& operator=(const VTIntermediateResultRefPool&) = delete;

    static VTIntermediateResultRefPool* GetInstance() { return &m_instance; }

    void RetainCache(const char* key, VTObjectBase* object);
    // Undoes one RetainCache of the same object under key.
    void ReleaseCache(const char* key, VTObjectBase* object);
    // Whether any reference is held under key.
    bool HasReference(const char* key) const;

    static VTIntermediateResultRefPool m_instance;

private:
    VTUnitRefCache& Queue(const char* key);

    // Queues are never removed, so a reference to one stays valid outside the lock.
    std::map<std::string, std::unique_ptr<VTUnitRefCache>> m_queues;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
