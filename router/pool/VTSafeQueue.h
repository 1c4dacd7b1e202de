#pragma once

#include <deque>
#include <mutex>
#include <utility>

namespace veltrosan {

// First-in first-out queue under one mutex.
template <typename T>
class VTSafeQueue {
public:
    VTSafeQueue() = default;
    VTSafeQueue(const VTSafeQueue&) = delete;
    VTSafeQueue& operator=(const VTSafeQueue&) = delete;

    void push(T value)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_items.push_back(std::move(value));
    }

    // False when the queue is empty.
    bool pop(T& out)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_items.empty())
            return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }

    bool empty() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_items.empty();
    }

    // The content is freed outside the lock.
    void clear()
    {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            dropped.swap(m_items);
        }
    }

private:
    std::deque<T> m_items;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
