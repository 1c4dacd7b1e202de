/*
 * Gives access to one shared pool through an atomic pointer that starts at a static instance and
 * can be redirected.
 */
#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {

VTDataManagerPool VTDataManagerPool::m_instance;
std::atomic<VTDataManagerPool*> VTDataManagerPool::m_instancePtr{&VTDataManagerPool::m_instance};

VTDataManagerPool* VTDataManagerPool::GetInstance()
{
    return m_instancePtr.load();
}

VTDataManagerPool* VTDataManagerPool::SetInstance(VTDataManagerPool* pool)
{
    // Null keeps the current pool, so the call then only reports it; a replaced pool is not
    // deleted.
    if (pool)
        m_instancePtr.store(pool);
    return m_instancePtr.load();
}

}  // namespace veltrosan
