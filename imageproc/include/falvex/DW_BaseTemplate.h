#pragma once

#include <atomic>
#include <mutex>

#include "falvex/DW_Base.h"
#include "ostrune/ExactTypeFirstCast.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// A data unit that owns the DP process computing its datum from the process
// of its ParentDW unit. The process is created and run on first demand, once,
// after the parent chain has generated.
template <typename DP, typename ParentDW>
class DW_BaseTemplate : public DW_Base {
public:
    using ProcessType = DP;
    using ParentType = ParentDW;

    DW_BaseTemplate() = default;
    // A copy shares the process but starts unlinked and not ready.
    DW_BaseTemplate(const DW_BaseTemplate& other) : DW_Base(), m_process(other.GetData(false))
    {
        m_generated.store(m_process.get(), std::memory_order_release);
    }
    ~DW_BaseTemplate() override = default;

    // The process, generated first when generate is set; may be null.
    DP* GetData(bool generate)
    {
        {
            // A process, once there, stays: found, it needs no generation.
            std::lock_guard<std::mutex> guard(m_generationLock);
            if (m_process || !generate || !m_requiredDataAvailable)
                return m_process.get();
        }
        return Generate();
    }
    DP* GetData(bool generate) const { return const_cast<DW_BaseTemplate*>(this)->GetData(generate); }

    // Final: GetData skips it once the process is there.
    void GenerateDataIfEmpty() final
    {
        {
            std::lock_guard<std::mutex> guard(m_generationLock);
            if (m_process || !m_requiredDataAvailable)
                return;
        }
        Generate();
    }

    void DeletePreData() override
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        // A process still generating drops its inputs itself when done.
        if (DP* process = m_generated.load(std::memory_order_acquire))
            process->DeletePreData();
    }

protected:
    // Runs under the generation lock; stores the new process in m_process.
    virtual void CreateData() = 0;
    // After the new process has computed, still under the generation lock.
    virtual void OnDataGenerated() {}
    virtual void PrepareRequiredData()
    {
        if (m_parentData)
            m_parentData->GenerateDataIfEmpty();
    }
    // The parent unit's process, without generating it.
    auto GetParentProcess() const
    {
        ParentDW* parent = ExactTypeFirstCast<ParentDW>(m_parentData);
        return parent ? parent->GetData(false) : nullptr;
    }
    // A link to a sibling unit that CreateData clears: read under the
    // generation lock, as another thread may be creating the datum.
    template <typename U>
    U* ReadLink(U* const& link)
    {
        std::lock_guard<std::mutex> guard(m_generationLock);
        return link;
    }

    VTRef<DP> m_process;

private:
    // The process once generated, which then stays with the unit: read
    // without the generation lock.
    std::atomic<DP*> m_generated{nullptr};

    // The process once the parents have generated (outside our lock): made
    // here unless another thread made it meanwhile; read under the lock that
    // made it.
    DP* Generate()
    {
        PrepareRequiredData();
        std::lock_guard<std::mutex> guard(m_generationLock);
        if (!m_process) {
            CreateData();
            // Computed before the lock goes, so whoever finds the process finds its datum.
            if (m_process) {
                m_process->MakeEntityData();
                OnDataGenerated();
                m_generated.store(m_process.get(), std::memory_order_release);
            }
        }
        return m_process.get();
    }
};

}  // namespace veltrosan
