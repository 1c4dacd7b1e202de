#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace veltrosan {
namespace zkr {

// The router's API mutex with its holder. A router operation called on the
// thread that already holds it, or on a thread working for the holder (an
// application callback on a worker during a synchronous capture), is
// refused instead of deadlocking.
class ApiLock {
public:
    ApiLock() = default;
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;

    bool HeldByThisThread() const { return m_holder.load() == std::this_thread::get_id(); }
    // Tells whether the calling thread runs work for whoever holds the lock;
    // set once, before any operation.
    void SetWorksForHolder(std::function<bool()> check) { m_worksForHolder = std::move(check); }

    // Holds the lock for one operation's span, unless this thread holds it
    // already (then Refused()).
    class Scope {
    public:
        explicit Scope(ApiLock& lock) : m_lock(lock), m_refused(lock.IsReentry())
        {
            if (m_refused)
                return;
            m_lock.m_mutex.lock();
            m_lock.m_holder.store(std::this_thread::get_id());
        }
        ~Scope()
        {
            if (m_refused)
                return;
            m_lock.m_holder.store(std::thread::id());
            m_lock.m_mutex.unlock();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        bool Refused() const { return m_refused; }

    private:
        ApiLock& m_lock;
        bool m_refused;
    };

private:
    bool IsReentry() const
    {
        if (HeldByThisThread())
            return true;
        return m_holder.load() != std::thread::id() && m_worksForHolder && m_worksForHolder();
    }

    std::function<bool()> m_worksForHolder;
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_holder{std::thread::id()};
};

}  // namespace zkr
}  // namespace veltrosan
