#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace veltrosan {
namespace zkr {

// Every 10 ms adds one tick to each image of its capture that has a task
// unit running. Running units are registered under their capture's owner
// (its dependency graph), so with two routers alive each ticker ages only
// its own images and no image ages twice as fast.
class QVLTimeChecker {
public:
    QVLTimeChecker() = default;
    ~QVLTimeChecker() { StopCheckTime(); }
    QVLTimeChecker(const QVLTimeChecker&) = delete;
    QVLTimeChecker& operator=(const QVLTimeChecker&) = delete;

    // A second start while the thread runs starts nothing.
    void StartCheckTime();
    // The capture whose images are aged (null: none).
    void SetOwner(const void* owner) { m_owner.store(owner); }
    // Returns once the tick thread is done with this object; at once when
    // none runs.
    void StopCheckTime();
    // Asks the tick thread to end and returns at once, for an owner that
    // has more to end before it stops (and so waits) for good. A start
    // before that stop starts nothing while the thread has not ended.
    void AskToStop();
    bool IsRunning() const { return !m_stopped.load(); }

private:
    // Wakes a running tick thread with a stop request, under m_lock; false
    // when none runs.
    bool RequestStopHeld();
    static void* Run(void* checker);
    void CheckFunc();

    std::atomic<const void*> m_owner{nullptr};
    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_stopRequest{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
};

}  // namespace zkr
}  // namespace veltrosan
