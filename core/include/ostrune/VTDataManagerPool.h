#pragma once

#include <atomic>

#include "ostrune/ActiveTaskUnitManager.h"
#include "ostrune/DataCacheManager.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// The process-wide data cache and active-unit registry.
class VT_API VTDataManagerPool {
public:
    static VTDataManagerPool* GetInstance();
    // A non-null pool replaces the current one; returns the current one.
    static VTDataManagerPool* SetInstance(VTDataManagerPool* pool);

    DataCacheManager* GetCacheManager() { return &m_cacheManager; }
    ActiveTaskUnitManager* GetActiveTaskUnitManager() { return &m_activeTaskUnitManager; }

    static VTDataManagerPool m_instance;

private:
    static std::atomic<VTDataManagerPool*> m_instancePtr;

    DataCacheManager m_cacheManager;
    ActiveTaskUnitManager m_activeTaskUnitManager;
};

}  // namespace veltrosan
