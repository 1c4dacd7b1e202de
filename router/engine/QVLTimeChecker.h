#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace veltrosan {
namespace zkr {

// Every 10 ms adds one tick to each image that has a task unit running. The
// units it ages are process-wide, so one ticker serves every engine: each
// engine holds a Lease, the first lease starts the ticker and the last one
// stops it. Two routers alive therefore do not age images twice as fast.
class QVLTimeChecker {
public:
    QVLTimeChecker() = default;
    ~QVLTimeChecker() { StopCheckTime(); }
    QVLTimeChecker(const QVLTimeChecker&) = delete;
    QVLTimeChecker& operator=(const QVLTimeChecker&) = delete;

    // A second start while the thread runs starts nothing.
    void StartCheckTime();
    // Returns once the tick thread has ended; at once when none runs.
    void StopCheckTime();
    bool IsRunning() const { return !m_stopped.load(); }

    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    };
    // The process-wide ticker the leases drive.
    static QVLTimeChecker& Shared();

private:
    void CheckFunc();

    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_stopRequest{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace zkr
}  // namespace veltrosan
