#pragma once

#include <pthread.h>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Recursive lock. Construction throws std::system_error when the mutex cannot
// be created, and lock()/unlock() throw it when the mutex refuses, so a lock
// that does not hold is never mistaken for one that does.
class VT_API SyncObject {
public:
    SyncObject();
    ~SyncObject();
    SyncObject(const SyncObject&) = delete;
    SyncObject& operator=(const SyncObject&) = delete;

    // const so that const objects can be locked.
    void lock() const;
    void unlock() const;

private:
    mutable pthread_mutex_t m_mutex;
};

// Scoped holder for any object with lock()/unlock().
template <typename Lockable>
class VTAutoLock {
public:
    explicit VTAutoLock(const Lockable& object) : m_object(object) { m_object.lock(); }
    ~VTAutoLock() { m_object.unlock(); }
    VTAutoLock(const VTAutoLock&) = delete;
    VTAutoLock& operator=(const VTAutoLock&) = delete;

private:
    const Lockable& m_object;
};

}  // namespace veltrosan
