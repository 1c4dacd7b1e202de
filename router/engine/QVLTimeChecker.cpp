#include "QVLTimeChecker.h"

#include <chrono>

#include "ostrune/VTDataManagerPool.h"

namespace veltrosan {
namespace zkr {

namespace {

constexpr std::chrono::milliseconds kTickPeriod(10);

}  // namespace

void QVLTimeChecker::StartCheckTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_stopped.load())
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_stopRequest.store(false);
    m_stopped.store(false);
    m_thread = std::thread(&QVLTimeChecker::CheckFunc, this);
}

void QVLTimeChecker::StopCheckTime()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_thread.joinable())
            return;
        m_stopRequest.store(true);
        m_wake.notify_all();
        ending.swap(m_thread);
    }
    ending.join();
}

void QVLTimeChecker::CheckFunc()
{
    std::unique_lock<std::mutex> hold(m_lock);
    auto next = std::chrono::steady_clock::now() + kTickPeriod;
    for (;;) {
        if (m_wake.wait_until(hold, next, [this] { return m_stopRequest.load(); }))
            break;
        next += kTickPeriod;
        hold.unlock();
        if (const void* owner = m_owner.load())
            VTDataManagerPool::GetInstance()->GetActiveTaskUnitManager()->AddTimeCheckCountForActiveTaskUnit(owner);
        hold.lock();
    }
    m_stopped.store(true);
}

}  // namespace zkr
}  // namespace veltrosan
