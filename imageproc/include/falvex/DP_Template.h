#pragma once

#include <mutex>
#include <string>

#include "falvex/DP_CommonBase.h"

namespace veltrosan {

// The compute-once protocol of a stage whose result is an Entity and whose
// input is the entity of a ParentDP process. The entity is computed on first
// demand and kept; a stage that produced nothing is not asked again.
template <typename Entity, typename ParentDP>
class DP_Template : public DP_CommonBase {
public:
    using EntityType = Entity;
    using ParentType = ParentDP;

    explicit DP_Template(ParentDP* parent) : DP_CommonBase(static_cast<DP_CommonBase*>(parent))
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        m_parent = parent;
    }
    // For the first stage of a chain, which has a source image but no parent.
    explicit DP_Template(VTSourceImageObject* sourceImage) : DP_CommonBase(sourceImage) {}
    ~DP_Template() override = default;

    // The entity, computed first when calculate is set and it has not been
    // computed yet. A thread arriving while another computes waits for it.
    // Handed out as a reference of its own, so no caller reads the slot
    // while another thread fills it.
    VTRef<Entity> GetEntityData(bool calculate)
    {
        {
            std::lock_guard<std::mutex> guard(m_entityLock);
            if (m_entity || m_calculated || !calculate)
                return m_entity;
        }
        // Earlier stages compute under their own locks, never under ours.
        CalcPreData();
        std::lock_guard<std::mutex> guard(m_entityLock);
        computeOnce();
        return m_entity;
    }

    // GetEntityData(true) for callers that only need the entity made: no
    // reference is taken and dropped again.
    void MakeEntityData()
    {
        {
            std::lock_guard<std::mutex> guard(m_entityLock);
            if (m_entity || m_calculated)
                return;
        }
        CalcPreData();
        std::lock_guard<std::mutex> guard(m_entityLock);
        computeOnce();
    }

    VTRef<ParentDP> GetParentData()
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        return m_parent;
    }

    // Empty when the stage produced nothing (or has not run).
    std::string GetOutputHashId()
    {
        std::lock_guard<std::mutex> guard(m_entityLock);
        return m_outputHashId;
    }
    bool IsCalculated()
    {
        std::lock_guard<std::mutex> guard(m_entityLock);
        return m_calculated;
    }

    // Runs under the entity lock; fills m_entity and m_outputHashId.
    virtual void CalcEntityData() {}
    virtual void DeletePreData()
    {
        std::lock_guard<std::mutex> guard(m_preDataLock);
        m_parent.reset();
    }
    virtual void CalcPreData()
    {
        VTRef<ParentDP> parent = GetParentData();
        if (parent)
            parent->MakeEntityData();
    }

protected:
    VTRef<Entity> m_entity;
    bool m_calculated = false;
    std::string m_outputHashId;
    VTRef<ParentDP> m_parent;

private:
    // Under the entity lock: the first caller computes, later ones find it done.
    void computeOnce()
    {
        if (m_entity || m_calculated)
            return;
        SetStatus(DURS_RUNNING);
        CalcEntityData();
        UpdateTransformMatrix();
        m_calculated = true;
        DeletePreData();
        SetStatus(m_entity ? DURS_FINISHED_WITH_DATA : DURS_FINISHED_WITHOUT_DATA);
    }
};

}  // namespace veltrosan
