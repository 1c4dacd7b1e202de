/*
 * Runs a capture as one loop that takes images when no result is waiting and otherwise handles one
 * result per pass. SetStart raises the running flag; StartWorking then starts the helper threads
 * and stays in LoopProcess until the capture is stopped and its work is finished or discarded. A
 * loaded image becomes an entry of m_taskOutputs, and handling results yields units, whose own
 * results come back through the same deque and semaphore. An output with all results handled is
 * retired, and the retirement that completes an image delivers it.
 */
#include "QVLReader.h"

#include <climits>

#include "binding/QVL_ProductModuleManager.h"
#include "ostrune/FunctionLogScope.h"
#include "falvex/VTMatrix.h"
#include "ostrune/EventOutputStruct.h"
#include "ostrune/TargetROIDefEvent.h"
#include "ostrune/TaskOutputDispatch.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTLog.h"
#include "results/QVLCapturedResultManager.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CCapturedResultFilter;
using basic_structures::CCapturedResultReceiver;
using basic_structures::CImageData;
using basic_structures::CImageSourceAdapter;
using basic_structures::COriginalImageResultItem;

namespace {

DataCacheManager* Cache()
{
    return VTDataManagerPool::GetInstance()->GetCacheManager();
}

// An empty slot counts as handled, and an output without results passes. The caller therefore also
// asks for kFinished, since an unfinished output may still get results.
bool AllResultsHandled(const VTTaskOutput& output)
{
    const int count = output.GetResultCount();
    for (int i = 0; i < count; ++i) {
        VTRef<VTTaskOutputAtomResult> atom = output.GetTaskResult(i);
        if (atom && !atom->IsHandled())
            return false;
    }
    return true;
}

}  // namespace

QVLReader::QVLReader() = default;

// The tick thread outlives the single captures, as StartWorking starts it and does not stop it, so
// it is waited for here. Both stops return at once when their thread does not run.
QVLReader::~QVLReader()
{
    m_stateCallbacks.StopCallback();
    m_ticker.StopCheckTime();
}

void QVLReader::SetThreadPool(VTThreadPool<VTTargetTaskUnit>* pool, bool inlineUnits)
{
    m_pool = pool;
    // A null pool forces inline units; the other methods use m_pool without a null check when
    // m_inlineUnits is false.
    m_inlineUnits = inlineUnits || !pool;
}

void QVLReader::SetISA(CImageSourceAdapter* adapter)
{
    CImageSourceAdapter* held = m_adapter.load();
    if (!adapter && held)
        held->SetColourChannelUsageType(m_savedColourChannelUsage);
    m_adapter.store(adapter);
}

void QVLReader::SetISAColourChannelUsageType()
{
    CImageSourceAdapter* adapter = m_adapter.load();
    if (!adapter)
        return;
    m_savedColourChannelUsage = adapter->GetColourChannelUsageType();
    // A value other than CCUT_UNSET is the application's choice and stays. CCUT_UNSET is saved as
    // well, so SetISA(nullptr) puts it back and the next capture chooses anew.
    if (m_savedColourChannelUsage != CCUT_UNSET)
        return;
    if (m_hasDocumentTask.load()) {
        VTLog::m_instance.WriteTextLog(9, "has pgz true : CCUT_FULL_CHANNEL");
        adapter->SetColourChannelUsageType(CCUT_FULL_CHANNEL);
    } else {
        VTLog::m_instance.WriteTextLog(9, "has pgz false : CCUT_Y_CHANNEL_ONLY");
        adapter->SetColourChannelUsageType(CCUT_Y_CHANNEL_ONLY);
    }
}

void QVLReader::SetStart(bool useCallbackThread)
{
    m_discard.store(false);
    m_useCallbackThread = useCallbackThread;
    // Raised here and not in StartWorking, so a stop that comes between the two calls is kept and
    // the loop takes no image.
    m_running.store(true);
}

void QVLReader::StartWorking()
{
    // Images age only while units run, so a router that never captures
    // keeps no ticking thread.
    m_ticker.StartCheckTime();
    if (m_useCallbackThread)
        m_stateCallbacks.StartCallback(m_stateListeners.load());
    LoopProcess();
    if (m_useCallbackThread)
        m_stateCallbacks.StopCallback();
}

void QVLReader::StopLumivex(bool waitForRemainingTasks)
{
    if (CImageSourceAdapter* adapter = m_adapter.load())
        adapter->StopFetching();
    // Cleared before the loop is woken: a loop that wakes must see the stop,
    // or it waits again for a count nobody gives.
    m_running.store(false);
    if (!waitForRemainingTasks) {
        m_discard.store(true);
        // Wakes a loop that waits for busy workers; the count is dropped
        // with the rest of the work.
        m_loopSemaphore.Produce();
    }
}

// INT_MAX before the first fetch satisfies every interval, so the first image is taken without
// delay. Part milliseconds are cut off: 1,999,999 ns gives 1.
int QVLReader::MillisecondsSinceLastFetch() const
{
    if (!m_lastFetchValid)
        return INT_MAX;
    const auto elapsed = std::chrono::steady_clock::now() - m_lastFetchTime;
    const long long ms = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void QVLReader::LoopProcess()
{
    CImageSourceAdapter* adapter = m_adapter.load();
    if (!adapter || !m_graph) {
        VTLog::m_instance.WriteTextLog(9, "LoopProcess:: ISA NULL");
        return;
    }
    FunctionLogScope scope(1, "QVLReader::LoopProcess");
    adapter->StartFetching();
    std::deque<VTRef<VTTargetTaskUnit>> units;
    EventOutputStruct events;
    events.taskOutputs = &m_taskOutputs;
    events.taskUnits = &units;
    events.semaphore = &m_loopSemaphore;
    m_lastState = -1;
    // A discarding stop between captures may have left its wake-up count.
    m_loopSemaphore.Reset(0);

    while (m_running.load() || !m_taskOutputs.empty()) {
        if (m_discard.load())
            break;
        // Images are taken only while a worker is free and no count is waiting. With all workers
        // busy the pass goes straight to Consume and sleeps until a result arrives, which keeps
        // images from piling up.
        if (m_inlineUnits || m_pool->HasFreeWorkerForNextUnit()) {
            bool exitTest = false;
            while (m_loopSemaphore.IsEmpty()) {
                if (!m_running.load())
                    break;
                CheckISAState();
                // Without the callback thread, CheckISAState calls the listeners on this thread,
                // and one of them may have stopped the capture.
                if (!m_running.load())
                    break;
                const int elapsed = MillisecondsSinceLastFetch();
                VTLog::m_instance.WriteTextLog(9, "ZKR LoopProcess curInterval: %d", elapsed);
                int wait = 1;
                const int interval = m_minImageCaptureInterval.load();
                // With an interval of 50 and 20 ms elapsed, nothing is fetched and the wait is 30.
                // Once 50 is reached an image is asked for; if none comes, the next try follows
                // after a wait of 1.
                if (interval <= elapsed)
                    LoadSourceImageFromISA();
                else
                    wait = interval - elapsed;
                if (m_running.load())
                    m_loopSemaphore.SleepIfEmpty(wait);
            }
            exitTest = !m_running.load();
            // With no count and no output left, nothing would ever signal the semaphore, and
            // Consume would block for good. Outputs that remain still have units to signal it, so
            // the loop goes on.
            if (exitTest && m_loopSemaphore.IsEmpty() && m_taskOutputs.empty())
                break;
        }
        VTLog::m_instance.WriteTextLog(9, "LoopProcess:: Sema Count %ld", m_loopSemaphore.GetValue());
        m_loopSemaphore.Consume();
        if (m_discard.load())
            break;
        HandleOneResult(events);
        // Retired outputs leave empty slots, which are dropped only from the front and only
        // between walks, so the indices in HandleOneResult stay valid. Of retired, open, retired,
        // the first goes now and the third once the middle one is retired.
        while (!m_taskOutputs.empty() && !m_taskOutputs.front())
            m_taskOutputs.pop_front();
        DispatchUnits(units);
    }
    if (m_discard.load())
        DiscardWorkInFlight(units);
    Cache()->CleanAllCacheMap(m_graph);
    // The next capture takes its first image at once instead of waiting out the interval from this
    // one.
    m_lastFetchValid = false;
}

// Spends one semaphore count. The walk ends at the first output that had a result to handle; an
// output that gave none is passed over, though it is still retired if it has finished.
void QVLReader::HandleOneResult(EventOutputStruct& events)
{
    // The length is re-read: the events append outputs as they go.
    for (size_t i = 0; i < m_taskOutputs.size(); ++i) {
        VTRef<VTTaskOutput>& entry = m_taskOutputs[i];
        if (!entry || entry->GetState() == VTTaskOutput::kHandled)
            continue;
        VTTaskOutput* output = entry.get();
        const VTRef<VTRegionObject>& target = output->GetTargetRegion();
        VTTargetROIDef* def = target ? m_graph->GetTargetROIDefNode(target->GetTargetROIDefName()) : nullptr;
        const bool handled = HandleNextTaskResult(*output, def, &events);
        if (output->GetState() == VTTaskOutput::kFinished && AllResultsHandled(*output))
            RetireOutput(m_taskOutputs[i], def, events);
        if (handled)
            return;
    }
}

void QVLReader::RetireOutput(VTRef<VTTaskOutput>& entry, VTTargetROIDef* def, EventOutputStruct& events)
{
    // This reference keeps the output, and the source pointer taken from it, alive through the
    // listeners and after the slot is emptied. The listeners run before the state becomes
    // kHandled, and the output leaves its definition before the finish status is checked.
    VTRef<VTTaskOutput> output = entry;
    if (def) {
        TargetROIDefEvent event(TRDE_TASK_UNIT_OUTPUT_COMPLETE, def, &entry, &events);
        def->NotifyListeners(&event);
    }
    output->SetState(VTTaskOutput::kHandled);
    VTSourceImageObject* source =
        output->GetTargetRegion() ? output->GetTargetRegion()->GetSourceImageObject().get() : nullptr;
    VTRef<SourceImageCacheBase> cache = source ? Cache()->GetFromCacheMap(m_graph, source->GetLoadIndex()) : nullptr;
    if (def)
        def->RemoveTaskOutput(cache.get(), output.get());
    // The deque may have grown during the events: find the entry again.
    for (VTRef<VTTaskOutput>& slot : m_taskOutputs) {
        if (slot.get() == output.get()) {
            slot.reset();
            break;
        }
    }
    if (!def || !cache)
        return;
    def->CheckFinishStatus(cache.get());
    if (cache->IsCompleted()) {
        // Delivery comes before the cache map is updated, while the image's entry is still in
        // place.
        DealCapturedResult(cache->GetSourceImage().get());
        Cache()->UpdateCacheMap(m_graph);
    }
}

void QVLReader::DispatchUnits(std::deque<VTRef<VTTargetTaskUnit>>& units)
{
    if (units.empty())
        return;
    while (!units.empty()) {
        VTRef<VTTargetTaskUnit> unit = units.front();
        units.pop_front();
        if (m_inlineUnits) {
            unit->Process();
            unit->FinishTask();
        } else {
            m_pool->Enqueue(unit);
        }
    }
    m_graph->CheckPriorityOverflow();
}

void QVLReader::DiscardWorkInFlight(std::deque<VTRef<VTTargetTaskUnit>>& units)
{
    if (!m_inlineUnits) {
        // The queue is emptied first, or the wait would last until every queued unit had run. The
        // semaphore is reset last, when no unit is left to signal it.
        m_pool->ClearQueue();
        // Running units write into the outputs dropped below.
        m_pool->WaitUntilIdle();
    }
    units.clear();
    m_taskOutputs.clear();
    m_loopSemaphore.Reset(0);
}

void QVLReader::LoadSourceImageFromISA()
{
    CImageSourceAdapter* adapter = m_adapter.load();
    CImageData* image = adapter->GetImage();
    if (!image)
        return;
    FunctionLogScope scope(1, "LoadSourceImageFromISA");
    QVL_ImageProcessModuleLoader& imaging = QVL_ProductModuleManager::m_Instance.GetImageProcessLoader();
    VTRef<VTImageData> matrix(imaging.ConvertCImageDataToVTMatrix(image, adapter->GetColourChannelUsageType()));
    if (!matrix)
        return;
    // Only a converted image restarts the interval; a failed fetch or conversion leaves the old
    // time, so the next try is not held back.
    m_lastFetchTime = std::chrono::steady_clock::now();
    m_lastFetchValid = true;
    VTRef<VTTaskOutput> output;
    // The timeout goes to the graph in ticks of 10 ms, the period of m_ticker: 5000 ms gives 500
    // ticks, and 95 ms gives 9.
    if (!m_graph->LoadSourceImageToQueue(matrix.get(), output, m_timeout.load() / 10) || !output)
        return;
    m_taskOutputs.push_back(output);
    COriginalImageResultItem* item = m_resultManager ? m_resultManager->HandleOriginalImageLoadEvent(output.get()) : nullptr;
    CallbackOriginalImageResultItem(item);
    // Signalled only for an output that was queued, which keeps counts and results equal; a count
    // without a result would use up a pass for nothing.
    m_loopSemaphore.Produce();
}

void QVLReader::CheckISAState()
{
    CImageSourceAdapter* adapter = m_adapter.load();
    ImageSourceStateListeners* listeners = m_stateListeners.load();
    if (!listeners || !adapter)
        return;
    if (!adapter->IsBufferEmpty()) {
        // Forgetting the last state lets the next empty buffer be told again. Polls that find
        // empty, empty, exhausted make two calls, not three.
        m_lastState = -1;
        return;
    }
    const ImageSourceState state = adapter->HasNextImageToFetch() ? ISS_BUFFER_EMPTY : ISS_EXHAUSTED;
    // Told once per change, not on every poll of an empty buffer.
    if (state == m_lastState)
        return;
    m_lastState = state;
    if (m_useCallbackThread)
        m_stateCallbacks.AppendState(state);
    else
        CallbackISAState(state, listeners);
}

void QVLReader::CallbackOriginalImageResultItem(COriginalImageResultItem* item)
{
    if (!item)
        return;
    // Filters come before receivers, so a receiver gets the item after every filter has had its
    // turn. Each is called only if its mask has the original-image bit.
    if (ResultFilters* filters = m_filters.load()) {
        filters->Walk([item](CCapturedResultFilter* filter) {
            if (filter->GetFilteredResultItemTypes() & CRIT_ORIGINAL_IMAGE_RESULT)
                filter->OnOriginalImageResultReceived(item);
        });
    }
    if (ResultReceivers* receivers = m_receivers.load()) {
        receivers->Walk([item](CCapturedResultReceiver* receiver) {
            if (receiver->GetObservedResultItemTypes() & CRIT_ORIGINAL_IMAGE_RESULT)
                receiver->OnOriginalImageResultReceived(item);
        });
    }
}

}  // namespace zkr
}  // namespace veltrosan
