#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <json/json.h>

#include "ostrune/IntermediateResultExtraInfo.h"
#include "ostrune/IntermediateResultReceiver.h"
#include "ostrune/IntermediateResultUnit.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

using intermediate_results::CIntermediateResultReceiver;
using intermediate_results::CIntermediateResultUnit;
using intermediate_results::IntermediateResultExtraInfo;

// The graph's side of a data unit. A concrete unit derives first from its
// public unit interface and second from this, so one object is both the
// published unit and the link of a lazily computed chain.
class VT_API DW_Base : public VTObjectBase {
public:
    DW_Base() = default;
    ~DW_Base() override = default;
    DW_Base(const DW_Base&) = delete;
    DW_Base& operator=(const DW_Base&) = delete;

    virtual IntermediateResultUnitType GetType() const = 0;
    virtual void GenerateDataIfEmpty() = 0;
    virtual void DeletePreData() = 0;
    virtual void StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info) = 0;
    // "Stage" and "HashId" of the unit.
    virtual void OutputLogInfoToJSON(Json::Value& record);

    // Finds this object's public unit view; false when it has none.
    bool TransToCIntermediateResultUnitPtr();
    CIntermediateResultUnit* GetUnitView() const { return m_unitView; }
    // The data hash id the unit was made with; empty without a unit view.
    std::string GetDataHashID() const;
    // The hash id of the unit's source image, filled once.
    const std::string& GetSourceHashID();

    DW_Base* GetParentData() const { return m_parentData; }
    void SetParentData(DW_Base* parent) { m_parentData = parent; }
    void RemoveParentData() { m_parentData = nullptr; }
    // Set after the links it stands for, so that a thread seeing it set sees
    // the links too.
    bool IsRequiredDataAvailable() const { return m_requiredDataAvailable.load(std::memory_order_acquire); }
    void SetRequiredDataAvailableFlag(bool available)
    {
        m_requiredDataAvailable.store(available, std::memory_order_release);
    }
    std::mutex& GetLinkLock() { return m_linkLock; }

    // One link step of a stage node's SetRequiredData, under the unit's link
    // lock. Units are shared between the trees of several tasks, whose nodes
    // may link one unit at once: the first links it, the others find it
    // linked. Only ancestors' held units (GetData without preparing) may be
    // fetched during the step.
    class LinkStep {
    public:
        explicit LinkStep(DW_Base& unit) : m_hold(unit.m_linkLock), m_unit(unit) {}
        LinkStep(const LinkStep&) = delete;
        LinkStep& operator=(const LinkStep&) = delete;
        bool Linked() const { return m_unit.IsRequiredDataAvailable(); }

    private:
        std::lock_guard<std::mutex> m_hold;
        const DW_Base& m_unit;
    };

    // One more / one less reference to this unit in the process-wide pool.
    void RetainCache(const char* key);
    void ReleaseCache(const char* key);

protected:
    // This object's public unit part, found by a cast; a unit that knows its
    // own type gives it without one.
    virtual CIntermediateResultUnit* OwnUnitView();

    std::mutex m_linkLock;  // taken by every link step (LinkStep)
    DW_Base* m_parentData = nullptr;
    std::mutex m_generationLock;
    std::mutex m_preDataLock;
    std::atomic<bool> m_requiredDataAvailable{false};
    std::string m_sourceHashId;
    bool m_hasSourceHashId = false;
    CIntermediateResultUnit* m_unitView = nullptr;
};

// Whether receiver wants a unit of type (0: any) from the task named in info.
VT_API bool NeedExecuteIntermediateResultCallback(CIntermediateResultReceiver* receiver,
                                                  IntermediateResultUnitType type,
                                                  const IntermediateResultExtraInfo* info);

}  // namespace veltrosan
