#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "marshan/ImageSourceStateListener.h"
#include "pool/VTSafeQueue.h"
#include "registries/QVLReceiverVector.h"

namespace veltrosan {
namespace zkr {

using ImageSourceStateListeners = QVLReceiverVector<CImageSourceStateListener>;

// Calls every listener with state, in registration order.
void CallbackISAState(ImageSourceState state, ImageSourceStateListeners* registry);

// Delivers the image-source states of a continuous capture on a thread of
// its own, in the order they were appended. The thread is joined by
// StopCallback, so the next capture always starts a fresh one.
class QVLImageStateCallbackManager {
public:
    QVLImageStateCallbackManager() = default;
    ~QVLImageStateCallbackManager() { StopCallback(); }
    QVLImageStateCallbackManager(const QVLImageStateCallbackManager&) = delete;
    QVLImageStateCallbackManager& operator=(const QVLImageStateCallbackManager&) = delete;

    // No thread for a null registry or while one runs.
    void StartCallback(ImageSourceStateListeners* registry);
    bool AppendState(ImageSourceState state);
    // Drops the states not yet taken and joins the thread, which first ends
    // the callback it is making, if any.
    void StopCallback();
    // Whether the caller is the callback thread (a listener's call).
    bool IsCallbackThread() const { return m_threadId.load() == std::this_thread::get_id(); }

private:
    void WorkFunc(ImageSourceStateListeners* registry);

    VTSafeQueue<ImageSourceState> m_states;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopRequest{false};
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{std::thread::id()};
};

}  // namespace zkr
}  // namespace veltrosan
