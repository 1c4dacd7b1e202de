#pragma once

#include <condition_variable>
#include <mutex>

#include "ostrune/VTExport.h"

namespace veltrosan {

// Counting semaphore between task code (Produce) and the capture loop.
class VT_API VTSemaphore {
public:
    explicit VTSemaphore(long initial = 0) : m_count(initial) {}
    VTSemaphore(const VTSemaphore&) = delete;
    VTSemaphore& operator=(const VTSemaphore&) = delete;

    // Meant for a moment when no thread waits.
    void Reset(long value);
    void Produce();
    void Consume();
    bool IsEmpty() const;
    long GetValue() const;
    // When empty, one wait of at most milliseconds (on a steady clock) for a
    // signal; takes no signal and does not re-test the count.
    void SleepIfEmpty(int milliseconds);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_signal;
    long long m_count;
};

}  // namespace veltrosan
