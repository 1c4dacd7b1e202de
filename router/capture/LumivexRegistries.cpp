// The application's registries on LumivexInner. Each change is ordered
// against start, settings and synchronous capture by the API lock; the
// engine is handed the registry again afterwards.
#include "ostrune/ErrorCode.h"
#include "settings/LumivexInner.h"

namespace veltrosan {
namespace zkr {

using basic_structures::CCapturedResultFilter;
using basic_structures::CCapturedResultReceiver;
using basic_structures::CImageSourceAdapter;

// Runs change under the API lock, which is released on return. A refused call is reported before a
// null argument. m_capturing is not tested, so registries can also change during an asynchronous
// capture.
template <typename F>
int LumivexInner::ChangeRegistry(bool isNull, F change)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    if (isNull)
        return EC_NULL_POINTER;
    change();
    return EC_OK;
}

namespace {

// A removal returns once the engine's walk in progress has ended, so the
// caller may free what it removed; the walk does not hold the API lock.
template <typename T>
int Removed(int code, QVLReceiverVector<T>& registry)
{
    // Called after ChangeRegistry has released the lock. Waiting with the lock held could block
    // for good if a callback of that walk needed the lock to finish. After an error nothing was
    // removed, so there is nothing to wait for.
    if (code == EC_OK)
        registry.WaitForWalk();
    return code;
}

}  // namespace

int LumivexInner::AddResultReceiver(CCapturedResultReceiver* receiver)
{
    return ChangeRegistry(!receiver, [this, receiver] {
        m_interface.resultReceivers.Add(receiver);
        m_engine->SetResultReceivers(&m_interface.resultReceivers);
    });
}

int LumivexInner::RemoveResultReceiver(CCapturedResultReceiver* receiver)
{
    // The change and the wait are two steps: the lambda takes the receiver out under the lock, and
    // Removed waits without it.
    const int code = ChangeRegistry(!receiver, [this, receiver] {
        m_interface.resultReceivers.Remove(receiver);
        m_engine->SetResultReceivers(&m_interface.resultReceivers);
    });
    return Removed(code, m_interface.resultReceivers);
}

int LumivexInner::AddResultFilter(CCapturedResultFilter* filter)
{
    return ChangeRegistry(!filter, [this, filter] {
        m_interface.resultFilters.Add(filter);
        m_engine->SetResultFilters(&m_interface.resultFilters);
    });
}

int LumivexInner::RemoveResultFilter(CCapturedResultFilter* filter)
{
    const int code = ChangeRegistry(!filter, [this, filter] {
        m_interface.resultFilters.Remove(filter);
        m_engine->SetResultFilters(&m_interface.resultFilters);
    });
    // StopForFilters walks this registry too, so the wait also covers a ClearStatus call at the
    // end of a capture.
    return Removed(code, m_interface.resultFilters);
}

int LumivexInner::AddISAStateListener(CImageSourceStateListener* listener)
{
    return ChangeRegistry(!listener, [this, listener] {
        m_interface.imageSourceStateListeners.Add(listener);
        m_engine->SetISAStateListeners(&m_interface.imageSourceStateListeners);
    });
}

int LumivexInner::RemoveISAStateListener(CImageSourceStateListener* listener)
{
    const int code = ChangeRegistry(!listener, [this, listener] {
        m_interface.imageSourceStateListeners.Remove(listener);
        m_engine->SetISAStateListeners(&m_interface.imageSourceStateListeners);
    });
    return Removed(code, m_interface.imageSourceStateListeners);
}

int LumivexInner::AddZKRStateListener(CCaptureStateListener* listener)
{
    // The engine is not told about these listeners, because CallbackZKRState walks the registry
    // itself.
    return ChangeRegistry(!listener, [this, listener] { m_interface.captureStateListeners.Add(listener); });
}

int LumivexInner::RemoveZKRStateListener(CCaptureStateListener* listener)
{
    const int code =
        ChangeRegistry(!listener, [this, listener] { m_interface.captureStateListeners.Remove(listener); });
    return Removed(code, m_interface.captureStateListeners);
}

// Does not use ChangeRegistry, for two reasons: null is a valid argument here, and the call is
// also refused during a capture, when the engine is reading from its adapter.
int LumivexInner::SetImageSourceAdapter(CImageSourceAdapter* adapter)
{
    ApiLock::Scope api(m_apiLock);
    if (api.Refused() || m_capturing.load())
        return EC_CALL_REJECTED_WHEN_CAPTURING;
    // Set for null as well. InitISAFromSetting tests both the flag and the pointer, so after a
    // null the next start takes the template's own source.
    m_interface.adapterSetByApplication = true;
    m_interface.adapter = adapter;
    m_engine->SetISA(adapter);
    return EC_OK;
}

}  // namespace zkr
}  // namespace veltrosan
