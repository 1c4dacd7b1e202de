#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <deque>

#include "QVLImageStateCallbackManager.h"
#include "QVLTimeChecker.h"
#include "ostrune/CapturedResultFilter.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ImageSourceAdapter.h"
#include "ostrune/OriginalImageResultItem.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTSemaphore.h"
#include "ostrune/VTTargetTaskUnit.h"
#include "ostrune/VTTaskOutput.h"
#include "pool/VTThreadPool.h"
#include "registries/QVLReceiverVector.h"

namespace veltrosan {
namespace zkr {

class QVLCapturedResultManager;

using ResultFilters = QVLReceiverVector<basic_structures::CCapturedResultFilter>;
using ResultReceivers = QVLReceiverVector<basic_structures::CCapturedResultReceiver>;

// The capture engine of one router. It pulls images from the adapter, hands
// them to the dependency graph, runs the units the graph releases (inline or
// on the pool) and delivers each finished image. One loop semaphore counts
// the work: every loaded image and every result a unit appends signals it
// once, and each pass of the loop handles exactly one such result.
//
// The loop, the graph's events and all deliveries run on the thread that
// called StartWorking; StopLumivex may come from any thread. The setters are
// for the time between captures.
class QVLReader {
public:
    QVLReader();
    ~QVLReader();
    QVLReader(const QVLReader&) = delete;
    QVLReader& operator=(const QVLReader&) = delete;

    VTSemaphore& GetLoopSemaphore() { return m_loopSemaphore; }

    void SetDependencyGraph(VTDependencyGraph* graph)
    {
        m_graph = graph;
        m_ticker.SetOwner(graph);
    }
    void SetCapturedResultManager(QVLCapturedResultManager* manager) { m_resultManager = manager; }
    void SetResultFilters(ResultFilters* registry) { m_filters = registry; }
    void SetResultReceivers(ResultReceivers* registry) { m_receivers = registry; }
    void SetISAStateListeners(ImageSourceStateListeners* registry) { m_stateListeners = registry; }
    // inlineUnits: units run on the capture thread, the pool is not used.
    void SetThreadPool(VTThreadPool<VTTargetTaskUnit>* pool, bool inlineUnits);
    // A null adapter first gets back the colour channels it had before
    // SetISAColourChannelUsageType chose them.
    void SetISA(basic_structures::CImageSourceAdapter* adapter);
    basic_structures::CImageSourceAdapter* GetISA() const { return m_adapter.load(); }
    // Reads the source in colour for a document task, else luminance only,
    // unless the application chose.
    void SetISAColourChannelUsageType();
    void SetTimeout(int milliseconds) { m_timeout.store(milliseconds); }
    void SetMinImageCaptureInterval(int milliseconds) { m_minImageCaptureInterval.store(milliseconds); }

    // A template with a document task reads the image source in colour.
    void SetHasDocumentTask(bool hasDocumentTask) { m_hasDocumentTask.store(hasDocumentTask); }
    bool HasDocumentTask() const { return m_hasDocumentTask.load(); }

    // Running, nothing to discard; states on the callback thread (continuous
    // capture) or at once on the capture thread (synchronous capture).
    void SetStart(bool useCallbackThread);
    bool IsRunning() const { return m_running.load(); }
    // Runs the capture on this thread until it has ended.
    void StartWorking();
    // Ends the capture: no further image is taken; with
    // waitForRemainingTasks the images taken are finished and delivered,
    // without it they are dropped at the loop's next pass.
    void StopLumivex(bool waitForRemainingTasks);
    // Whether the caller is the thread that tells the state listeners: the
    // capture joins it, so it must not wait for the capture's end.
    bool IsStateCallbackThread() const { return m_stateCallbacks.IsCallbackThread(); }
    // Lets the ticking thread end while the owner ends other threads; the
    // destructor waits for it. For an engine about to go.
    void LetTickerEnd() { m_ticker.AskToStop(); }

    // Delivers a finished image to the filters and receivers.
    void DealCapturedResult(VTSourceImageObject* sourceImage);

private:
    void LoopProcess();
    // Handles the oldest unhandled result of the oldest output that has one.
    void HandleOneResult(EventOutputStruct& events);
    void RetireOutput(VTRef<VTTaskOutput>& entry, VTTargetROIDef* def, EventOutputStruct& events);
    void DispatchUnits(std::deque<VTRef<VTTargetTaskUnit>>& units);
    void DiscardWorkInFlight(std::deque<VTRef<VTTargetTaskUnit>>& units);
    void LoadSourceImageFromISA();
    void CheckISAState();
    void CallbackOriginalImageResultItem(basic_structures::COriginalImageResultItem* item);
    int MillisecondsSinceLastFetch() const;

    VTDependencyGraph* m_graph = nullptr;
    VTSemaphore m_loopSemaphore;
    VTThreadPool<VTTargetTaskUnit>* m_pool = nullptr;
    QVLCapturedResultManager* m_resultManager = nullptr;
    bool m_inlineUnits = true;
    std::deque<VTRef<VTTaskOutput>> m_taskOutputs;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_discard{false};
    std::atomic<basic_structures::CImageSourceAdapter*> m_adapter{nullptr};
    // Handed again by every registry change, also during a capture.
    std::atomic<ResultFilters*> m_filters{nullptr};
    std::atomic<ResultReceivers*> m_receivers{nullptr};
    std::atomic<ImageSourceStateListeners*> m_stateListeners{nullptr};
    std::atomic<int> m_timeout{INT_MAX};
    QVLTimeChecker m_ticker;
    bool m_useCallbackThread = true;
    QVLImageStateCallbackManager m_stateCallbacks;
    ColourChannelUsageType m_savedColourChannelUsage = CCUT_UNSET;
    std::atomic<bool> m_hasDocumentTask{false};
    std::chrono::steady_clock::time_point m_lastFetchTime;
    bool m_lastFetchValid = false;
    std::atomic<int> m_minImageCaptureInterval{0};
    int m_lastState = -1;  // the state last delivered while the buffer stays empty
};

}  // namespace zkr
}  // namespace veltrosan
