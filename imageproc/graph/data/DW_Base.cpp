/*
 * Shared base behaviour for the unit wrappers: a cached CIntermediateResultUnit view of the
 * object, the ids read through it, and the pinning of units in the reference pool.
 * TransToCIntermediateResultUnitPtr fills m_unitView, and until it has done so both id getters
 * return their fallback string. The free function at the end decides whether a receiver wants a
 * callback for a unit type and task.
 */
#include "falvex/DW_Base.h"

#include "falvex/StageTypeName.h"
#include "falvex/VTIntermediateResultRefPool.h"
#include "ostrune/ObservationParameters.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

void DW_Base::OutputLogInfoToJSON(Json::Value& record)
{
    record["Stage"] = GetStageTypeName(GetType());
    record["HashId"] = GetDataHashID();
}

bool DW_Base::TransToCIntermediateResultUnitPtr()
{
    const bool logging = AllowLogging(9, kLogModeText);
    if (logging) {
        VTLog::m_instance.WriteTextLog(9, "DW_Base::TransToCIntermediateResultUnitPtr Type %d", static_cast<int>(GetType()));
        VTLog::m_instance.WriteTextLog(9, "DW_Base this Ptr %p", static_cast<void*>(this));
    }
    m_unitView = OwnUnitView();
    if (logging)
        VTLog::m_instance.WriteTextLog(9, "DW_Base Ptr after cast %p", static_cast<void*>(m_unitView));
    return m_unitView != nullptr;
}

CIntermediateResultUnit* DW_Base::OwnUnitView()
{
    // Resolved on the concrete object at run time; an object without that base gives null, which
    // TransToCIntermediateResultUnitPtr reports as false.
    return dynamic_cast<CIntermediateResultUnit*>(this);
}

std::string DW_Base::GetDataHashID() const
{
    const char* id = m_unitView ? m_unitView->GetHashId() : nullptr;
    return id ? id : "";
}

const std::string& DW_Base::GetSourceHashID()
{
    std::lock_guard<std::mutex> guard(m_generationLock);
    // The flag is set only once a view exists, so a call made too early caches nothing and a later
    // one can still pick up the id.
    if (!m_hasSourceHashId && m_unitView) {
        const char* id = m_unitView->GetOriginalImageHashId();
        m_sourceHashId = id ? id : "";
        m_hasSourceHashId = true;
    }
    return m_sourceHashId;
}

void DW_Base::RetainCache(const char* key)
{
    VTIntermediateResultRefPool::GetInstance()->RetainCache(key, this);
}

void DW_Base::ReleaseCache(const char* key)
{
    VTIntermediateResultRefPool::GetInstance()->ReleaseCache(key, this);
}

bool NeedExecuteIntermediateResultCallback(CIntermediateResultReceiver* receiver, IntermediateResultUnitType type,
                                           const IntermediateResultExtraInfo* info)
{
    if (!receiver)
        return false;
    const auto* parameters = receiver->GetObservationParameters();
    if (!parameters)
        return false;
    // IRUT_NULL skips the type test and leaves the decision to the task test.
    if (type != IRUT_NULL && !parameters->IsResultUnitTypeObserved(type))
        return false;
    return parameters->IsTaskObserved(info ? info->taskName : nullptr);
}

}  // namespace veltrosan
