#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "VTSafePriorityQueue.h"
#include "VTWorkerThread.h"

namespace veltrosan {

// Workers that run queued units, smallest priority value first. T offers
// Process() (run the unit) and FinishTask() (report it), besides what the
// queue needs. Workers live across captures until the pool is shut down.
//
// Lock order everywhere: pool mutex, then counter mutex, then the queue's
// own mutex.
template <typename T>
class VTThreadPool {
public:
    VTThreadPool() = default;
    ~VTThreadPool() { Shutdown(); }
    VTThreadPool(const VTThreadPool&) = delete;
    VTThreadPool& operator=(const VTThreadPool&) = delete;

    // Sets the number of workers. Growing starts workers in the first empty
    // slots; shrinking returns once the surplus workers have ended (a busy
    // one first finishes its unit) and have been joined.
    void Init(int count)
    {
        if (m_stop.load())
            return;
        std::unique_lock<std::mutex> pool(m_poolLock);
        m_target = std::max(count, 0);
        if (m_slots.size() < static_cast<size_t>(m_target))
            m_slots.resize(static_cast<size_t>(m_target));
        for (size_t i = 0; i < m_slots.size() && m_live.load() < m_target; ++i) {
            if (!m_slots[i].Joinable()) {
                // Free from now on, not from when the thread first runs: a
                // caller asking for a free worker right after Init must not
                // see fewer than it started.
                AddToCount(m_free, 1);
                m_live.fetch_add(1);
                try {
                    const int index = static_cast<int>(i);
                    m_slots[i].Start([this, index] { WorkerLoop(index); });
                } catch (...) {
                    m_live.fetch_sub(1);
                    AddToCount(m_free, -1);
                    throw;
                }
            }
        }
        if (m_target < m_live.load()) {
            m_work.notify_all();
            m_retiredCondition.wait(pool, [this] { return m_live.load() <= m_target; });
        }
        for (int index : m_retiredSlots) {
            m_slots[static_cast<size_t>(index)].Join();
        }
        m_retiredSlots.clear();
    }

    // Ends every worker: an idle worker that wakes with units queued runs
    // one more before it ends; the rest are released without running. The
    // pool takes no work afterwards.
    void Shutdown()
    {
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            m_stop.store(true);
        }
        m_work.notify_all();
        for (VTWorkerThread& slot : m_slots)
            slot.Join();
        m_queue.clear();
    }

    // Queues a unit and wakes one worker.
    void Enqueue(VTRef<T>& unit)
    {
        {
            std::lock_guard<std::mutex> pool(m_poolLock);
            std::lock_guard<std::mutex> counters(m_counterLock);
            m_queue.enqueue(unit);
        }
        m_work.notify_one();
    }

    // Releases the queued units without running them.
    void ClearQueue()
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        m_queue.clear();
        if (m_countWatchers > 0)
            m_countsChanged.notify_all();
    }

    int GetFreeCount() const
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        return m_free;
    }

    size_t GetQueueSize() const
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        return m_queue.size();
    }

    // Whether more workers are free than units wait: one read of both.
    bool HasFreeWorkerForNextUnit() const
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        return m_free > static_cast<int>(m_queue.size());
    }

    // Blocks until more workers are free than units wait; at once without
    // workers.
    void WaitForFreeWorker() const
    {
        std::unique_lock<std::mutex> counters(m_counterLock);
        ++m_countWatchers;
        m_countsChanged.wait(counters, [this] {
            return m_live.load() == 0 || m_free > static_cast<int>(m_queue.size());
        });
        --m_countWatchers;
    }

    // Blocks until every live worker waits for work.
    void WaitUntilIdle() const
    {
        std::unique_lock<std::mutex> counters(m_counterLock);
        ++m_countWatchers;
        m_countsChanged.wait(counters, [this] { return m_waiting == m_live.load(); });
        --m_countWatchers;
    }

    int GetLiveCount() const { return m_live.load(); }
    // Whether the calling thread is one of this pool's workers.
    bool IsWorkerThread() const { return CurrentPool() == this; }
    bool IsStopping() const { return m_stop.load(); }

    int GetWaitingCount() const
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        return m_waiting;
    }

    // Indices of the slots whose worker runs.
    std::vector<int> GetRunningSlots() const
    {
        std::lock_guard<std::mutex> pool(m_poolLock);
        std::vector<int> running;
        for (size_t i = 0; i < m_slots.size(); ++i) {
            const int index = static_cast<int>(i);
            if (m_slots[i].Joinable() &&
                std::find(m_retiredSlots.begin(), m_retiredSlots.end(), index) == m_retiredSlots.end())
                running.push_back(index);
        }
        return running;
    }

private:
    // Wakes the threads waiting for the counts, if any.
    void AddToCount(int& count, int delta)
    {
        std::lock_guard<std::mutex> counters(m_counterLock);
        count += delta;
        if (m_countWatchers > 0)
            m_countsChanged.notify_all();
    }

    static const VTThreadPool*& CurrentPool()
    {
        static thread_local const VTThreadPool* pool = nullptr;
        return pool;
    }

    void WorkerLoop(int index)
    {
        CurrentPool() = this;
        for (;;) {
            if (m_stop.load()) {
                m_live.fetch_sub(1);
                AddToCount(m_free, -1);
                return;
            }
            {
                std::unique_lock<std::mutex> pool(m_poolLock);
                for (;;) {
                    const bool hasWork = !m_queue.empty();
                    if ((hasWork || m_stop.load()) && m_live.load() <= m_target)
                        break;
                    if (m_target < m_live.load()) {
                        m_live.fetch_sub(1);
                        m_retiredSlots.push_back(index);
                        AddToCount(m_free, -1);
                        m_retiredCondition.notify_all();
                        return;
                    }
                    AddToCount(m_waiting, 1);
                    m_work.wait(pool, [this] {
                        return !m_queue.empty() || m_stop.load() || m_target < m_live.load();
                    });
                    AddToCount(m_waiting, -1);
                }
            }
            VTRef<T> unit;
            bool taken = false;
            {
                std::lock_guard<std::mutex> counters(m_counterLock);
                --m_free;
                taken = m_queue.dequeue(unit);
            }
            if (taken)
                unit->Process();
            AddToCount(m_free, 1);
            if (taken)
                unit->FinishTask();
        }
    }

    VTSafePriorityQueue<T> m_queue;
    std::vector<VTWorkerThread> m_slots;
    mutable std::mutex m_poolLock;
    std::condition_variable m_work;
    std::condition_variable m_retiredCondition;
    std::atomic<bool> m_stop{false};
    int m_target = 0;
    std::atomic<int> m_live{0};
    std::vector<int> m_retiredSlots;
    int m_free = 0;
    int m_waiting = 0;
    mutable int m_countWatchers = 0;  // threads waiting on m_countsChanged
    mutable std::mutex m_counterLock;
    mutable std::condition_variable m_countsChanged;
};

}  // namespace veltrosan
