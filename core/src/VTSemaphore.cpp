/*
 * A counting semaphore made of a mutex, a condition variable and a count: Produce adds one and
 * wakes a waiter, and Consume blocks until it can take one.
 */
#include "ostrune/VTSemaphore.h"

#include <chrono>

namespace veltrosan {

void VTSemaphore::Reset(long value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_count = value;
}

void VTSemaphore::Produce()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_count;
    }
    m_signal.notify_one();
}

void VTSemaphore::Consume()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is checked again after every wake-up, as a condition variable may wake without
    // a signal.
    m_signal.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

bool VTSemaphore::IsEmpty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count <= 0;
}

long VTSemaphore::GetValue() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<long>(m_count);
}

// Takes nothing from the count, and may return before the time is up, so callers must check the
// count again.
void VTSemaphore::SleepIfEmpty(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_count > 0)
        return;
    // A steady clock: a wall-clock step must not stretch or cut the wait.
    m_signal.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds));
}

}  // namespace veltrosan
