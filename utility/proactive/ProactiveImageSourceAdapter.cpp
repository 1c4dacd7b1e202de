#include "grellow/ProactiveImageSourceAdapter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ostrune/VTLog.h"

namespace veltrosan {
namespace utility {

namespace {
// After a null image while the buffer still holds images, the loop looks
// again this often until the capture has emptied the buffer.
constexpr std::chrono::milliseconds kBufferedWait(5);
}  // namespace

class CProactiveImageSourceAdapter::FetchState {
public:
    std::atomic<int> imageFetchInterval{0};
    std::atomic<bool> fetchThreadRunning{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> fetchInProgress{false};
    std::atomic<std::thread::id> fetchThreadId{};

    // Serialises StartFetching and StopFetching of controlling threads.
    std::mutex controlMutex;
    std::thread thread;

    // Pauses of the fetch thread, ended early by a stop.
    std::mutex pauseMutex;
    std::condition_variable pauseEnded;

    bool OnFetchThread() const { return fetchThreadId.load() == std::this_thread::get_id(); }

    // True when the whole pause passed, false when a stop cut it short.
    bool Pause(std::chrono::milliseconds length)
    {
        std::unique_lock<std::mutex> lock(pauseMutex);
        return !pauseEnded.wait_for(lock, length, [this] { return stopRequested.load(); });
    }

    void WakePause()
    {
        std::lock_guard<std::mutex> lock(pauseMutex);
        pauseEnded.notify_all();
    }
};

CProactiveImageSourceAdapter::CProactiveImageSourceAdapter() : m_fetchState(new FetchState()) {}

CProactiveImageSourceAdapter::~CProactiveImageSourceAdapter()
{
    bool joinable = false;
    {
        std::lock_guard<std::mutex> hold(m_fetchState->controlMutex);
        joinable = m_fetchState->thread.joinable();
    }
    if (!joinable)
        return;
    if (m_fetchState->fetchThreadRunning) {
        // The subclass forgot to stop: its members may already be gone, but
        // the thread must not outlive the object.
        VTLog& log = VTLog::m_instance;
        if (log.AllowLogging(9, kLogModeText))
            log.WriteTextLog(9, "CProactiveImageSourceAdapter: fetch thread still running at destruction, stopped");
    }
    CProactiveImageSourceAdapter::StopFetching();
}

void CProactiveImageSourceAdapter::SetImageFetchInterval(int milliseconds)
{
    m_fetchState->imageFetchInterval = milliseconds;
}

int CProactiveImageSourceAdapter::GetImageFetchInterval() const
{
    return m_fetchState->imageFetchInterval;
}

bool CProactiveImageSourceAdapter::HasNextImageToFetch() const
{
    return m_fetchState->fetchInProgress || !IsBufferEmpty();
}

void CProactiveImageSourceAdapter::StartFetching()
{
    FetchState& state = *m_fetchState;
    if (state.OnFetchThread()) {
        // The loop is running already; a restart from inside it cannot join itself.
        CImageSourceAdapter::StartFetching();
        return;
    }
    std::lock_guard<std::mutex> hold(state.controlMutex);
    if (state.thread.joinable()) {
        state.stopRequested = true;
        CImageSourceAdapter::StopFetching();
        state.WakePause();
        state.thread.join();
        state.stopRequested = false;
    }
    CImageSourceAdapter::StartFetching();
    // Set before the thread exists, so a StopFetching right after this call waits for it.
    state.fetchThreadRunning = true;
    state.thread = std::thread(&CProactiveImageSourceAdapter::FetchImageToBuffer, this);
}

void CProactiveImageSourceAdapter::StopFetching()
{
    FetchState& state = *m_fetchState;
    if (state.OnFetchThread()) {
        state.stopRequested = true;
        CImageSourceAdapter::StopFetching();
        return;
    }
    std::lock_guard<std::mutex> hold(state.controlMutex);
    state.stopRequested = true;
    // Once is enough: a producer waiting for room is woken, and the buffer
    // refuses every later image until the next StartFetching.
    CImageSourceAdapter::StopFetching();
    state.WakePause();
    if (state.thread.joinable())
        state.thread.join();
    state.stopRequested = false;
}

void CProactiveImageSourceAdapter::FetchImageToBuffer()
{
    FetchState& state = *m_fetchState;
    state.fetchThreadId = std::this_thread::get_id();
    state.fetchThreadRunning = true;
    while (!state.stopRequested && HasNextImageToFetch()) {
        state.fetchInProgress = true;
        basic_structures::CImageData* image = FetchImage();
        if (image) {
            AddImageToBuffer(image, false);
            state.fetchInProgress = false;
            const int interval = state.imageFetchInterval;
            if (interval >= 1)
                state.Pause(std::chrono::milliseconds(interval));
            continue;
        }
        state.fetchInProgress = false;
        // Only buffered images keep the source alive: wait for the capture
        // to take them (or for a stop) rather than asking again at once.
        if (!IsBufferEmpty())
            state.Pause(kBufferedWait);
        else
            std::this_thread::yield();
    }
    state.fetchThreadRunning = false;
    state.fetchThreadId = std::thread::id();
}

}  // namespace utility
}  // namespace veltrosan
