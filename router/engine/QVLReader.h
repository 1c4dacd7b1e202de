#pragma once

#include <atomic>

#include "ostrune/VTSemaphore.h"

namespace veltrosan {
namespace zkr {

// The capture engine of one router: its loop semaphore, which every loaded
// image and every result a task unit appends signals once, and the state
// the router's settings and stop operations hand it.
class QVLReader {
public:
    QVLReader() = default;
    QVLReader(const QVLReader&) = delete;
    QVLReader& operator=(const QVLReader&) = delete;

    VTSemaphore& GetLoopSemaphore() { return m_loopSemaphore; }

    // A template with a document task reads the image source in colour.
    void SetHasDocumentTask(bool hasDocumentTask) { m_hasDocumentTask.store(hasDocumentTask); }
    bool HasDocumentTask() const { return m_hasDocumentTask.load(); }

    // Asks the capture loop to end; the loop wakes on the semaphore.
    void RequestStop()
    {
        m_stopRequested.store(true);
        m_loopSemaphore.Produce();
    }
    bool IsStopRequested() const { return m_stopRequested.load(); }
    void ClearStopRequest() { m_stopRequested.store(false); }

private:
    VTSemaphore m_loopSemaphore;
    std::atomic<bool> m_hasDocumentTask{false};
    std::atomic<bool> m_stopRequested{false};
};

}  // namespace zkr
}  // namespace veltrosan
