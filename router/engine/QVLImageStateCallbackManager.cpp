/*
 * Hands queued states to one worker thread, which passes each to the registered listeners.
 * AppendState queues a state and wakes WorkFunc, which takes one state per round and calls the
 * listeners with m_lock released. A stop request is looked at before the queue, so states still
 * waiting are not delivered.
 */
#include "QVLImageStateCallbackManager.h"

namespace veltrosan {
namespace zkr {

void CallbackISAState(ImageSourceState state, ImageSourceStateListeners* registry)
{
    if (registry)
        registry->Walk([state](CImageSourceStateListener* listener) { listener->OnImageSourceStateReceived(state); });
}

void QVLImageStateCallbackManager::StartCallback(ImageSourceStateListeners* registry)
{
    if (!registry || m_thread.joinable())
        return;
    m_stopRequest.store(false);
    m_thread = std::thread(&QVLImageStateCallbackManager::WorkFunc, this, registry);
    m_threadId.store(m_thread.get_id());
}

bool QVLImageStateCallbackManager::AppendState(ImageSourceState state)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.push(state);
    }
    m_wake.notify_all();
    return true;
}

void QVLImageStateCallbackManager::StopCallback()
{
    if (!m_thread.joinable())
        return;
    {
        // The flag changes under m_lock so that it cannot fall between WorkFunc's check of its
        // condition and its sleep; the wake-up would be lost there and the join could wait for
        // good.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopRequest.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
    m_threadId.store(std::thread::id());
    m_states.clear();
}

void QVLImageStateCallbackManager::WorkFunc(ImageSourceStateListeners* registry)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stopRequest.load() || !m_states.empty(); });
            if (m_stopRequest.load())
                return;
        }
        ImageSourceState state = ISS_BUFFER_EMPTY;
        if (m_states.pop(state))
            CallbackISAState(state, registry);
    }
}

}  // namespace zkr
}  // namespace veltrosan
