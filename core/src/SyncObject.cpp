#include "ostrune/SyncObject.h"

#include <system_error>

#include "ostrune/PlatformShims.h"

namespace veltrosan {

SyncObject::SyncObject()
{
    int result = InitializeCriticalSection(&m_mutex);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "SyncObject: mutex init failed");
}

SyncObject::~SyncObject()
{
    // Destroying an unlocked mutex cannot fail; a locked one is a caller bug
    // that a destructor has no way to report.
    DeleteCriticalSection(&m_mutex);
}

void SyncObject::lock() const
{
    int result = EnterCriticalSection(&m_mutex);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "SyncObject: mutex lock failed");
}

void SyncObject::unlock() const
{
    int result = LeaveCriticalSection(&m_mutex);
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "SyncObject: mutex unlock failed");
}

}  // namespace veltrosan
