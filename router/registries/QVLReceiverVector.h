#pragma once

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrosan {
namespace zkr {

// Application objects in registration order. A walk calls them on a copy
// taken under the list's mutex, so a callback may add or remove entries of
// the same list (taking effect from the next walk); a removal from another
// thread returns only once the walk in progress has ended, so the
// application may free what it removed.
template <typename T>
class QVLReceiverVector {
public:
    QVLReceiverVector() = default;
    QVLReceiverVector(const QVLReceiverVector&) = delete;
    QVLReceiverVector& operator=(const QVLReceiverVector&) = delete;

    // False for a pointer listed already.
    bool Add(T* item)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (std::find(m_items.begin(), m_items.end(), item) != m_items.end())
            return false;
        m_items.push_back(item);
        return true;
    }
    // Removes the first entry equal to item; the walk that may still hold
    // it must be waited for with WaitForWalk, outside other locks.
    void Remove(T* item)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = std::find(m_items.begin(), m_items.end(), item);
        if (found != m_items.end())
            m_items.erase(found);
    }
    // Returns once no other thread walks the list.
    void WaitForWalk()
    {
        std::lock_guard<std::recursive_mutex> walking(m_walkLock);
    }
    std::vector<T*> Snapshot() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_items;
    }
    // call(item) for each non-null entry, in order.
    template <typename F>
    void Walk(F call)
    {
        std::lock_guard<std::recursive_mutex> walking(m_walkLock);
        for (T* item : Snapshot()) {
            if (item)
                call(item);
        }
    }

private:
    std::vector<T*> m_items;
    mutable std::mutex m_lock;
    std::recursive_mutex m_walkLock;  // held by a walk; recursive for callbacks
};

}  // namespace zkr
}  // namespace veltrosan
