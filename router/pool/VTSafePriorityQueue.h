#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "ostrune/VTRef.h"

namespace veltrosan {

// Locked binary heap of units; the front is a unit with the smallest
// priority value. A unit's value is read at each comparison (units of one
// image and definition share the value the graph assigns them). T offers
// GetPriority(), LogPush() and LogPop().
template <typename T>
class VTSafePriorityQueue {
public:
    VTSafePriorityQueue() = default;
    VTSafePriorityQueue(const VTSafePriorityQueue&) = delete;
    VTSafePriorityQueue& operator=(const VTSafePriorityQueue&) = delete;

    void enqueue(VTRef<T>& unit)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_heap.push_back(unit);
            siftUp(m_heap.size() - 1);
        }
        unit->LogPush();
    }

    // False when the queue is empty.
    bool dequeue(VTRef<T>& out)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_heap.empty())
                return false;
            popFront(out);
        }
        out->LogPop();
        return true;
    }

    // Releases every queued unit without running it.
    void clear()
    {
        std::vector<VTRef<T>> released;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            released.reserve(m_heap.size());
            while (!m_heap.empty()) {
                released.emplace_back();
                popFront(released.back());
            }
        }
    }

    bool empty() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_heap.empty();
    }

    size_t size() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_heap.size();
    }

private:
    // True when a must come after b.
    static bool cmpFunc(const VTRef<T>& a, const VTRef<T>& b) { return a->GetPriority() > b->GetPriority(); }

    void siftUp(size_t index)
    {
        while (index > 0) {
            const size_t parent = (index - 1) / 2;
            if (!cmpFunc(m_heap[parent], m_heap[index]))
                break;
            std::swap(m_heap[parent], m_heap[index]);
            index = parent;
        }
    }

    void siftDown(size_t index)
    {
        const size_t count = m_heap.size();
        for (;;) {
            const size_t left = 2 * index + 1;
            if (left >= count)
                return;
            size_t child = left;
            // Between equal children the right one is taken.
            if (left + 1 < count && !cmpFunc(m_heap[left + 1], m_heap[left]))
                child = left + 1;
            if (!cmpFunc(m_heap[index], m_heap[child]))
                return;
            std::swap(m_heap[index], m_heap[child]);
            index = child;
        }
    }

    void popFront(VTRef<T>& out)
    {
        out = std::move(m_heap.front());
        if (m_heap.size() > 1)
            m_heap.front() = std::move(m_heap.back());
        m_heap.pop_back();
        siftDown(0);
    }

    std::vector<VTRef<T>> m_heap;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
