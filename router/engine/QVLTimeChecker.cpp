#include "QVLTimeChecker.h"

#include <chrono>

#include "ostrune/VTDataManagerPool.h"
#include "pool/VTWorkerThread.h"

namespace veltrosan {
namespace zkr {

namespace {

constexpr std::chrono::milliseconds kTickPeriod(10);

}  // namespace

// The tick thread is detached: a stop waits for it to let go of this
// object, not for the system to tear the thread down, which costs a
// process exit several TLB flushes on every core.
void QVLTimeChecker::StartCheckTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_stopped.load())
        return;
    m_stopRequest.store(false);
    m_stopped.store(false);
    try {
        VTWorkerThread::StartDetached(&QVLTimeChecker::Run, this);
    } catch (...) {
        m_stopped.store(true);
        throw;
    }
}

bool QVLTimeChecker::RequestStopHeld()
{
    if (m_stopped.load())
        return false;
    m_stopRequest.store(true);
    m_wake.notify_all();
    return true;
}

void QVLTimeChecker::StopCheckTime()
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (!RequestStopHeld())
        return;
    m_wake.wait(hold, [this] { return m_stopped.load(); });
    m_stopRequest.store(false);
}

void QVLTimeChecker::AskToStop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    RequestStopHeld();
}

void* QVLTimeChecker::Run(void* checker)
{
    static_cast<QVLTimeChecker*>(checker)->CheckFunc();
    return nullptr;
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
    // The stopper may destroy this object once it holds the lock again:
    // nothing here touches it after the unlock.
    m_stopped.store(true);
    m_wake.notify_all();
}

}  // namespace zkr
}  // namespace veltrosan
