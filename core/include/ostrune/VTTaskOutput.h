#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTTaskOutputAtomResult.h"

namespace veltrosan {

// The results of one task on one region.
class VT_API VTTaskOutput : public VTObjectBase {
public:
    enum State { kRunning = 0, kFinished = 1, kHandled = 2 };

    // referenceRegion: the parent definition's region the target was derived
    // from (null for the output that carries a new source image).
    VTTaskOutput(VTRef<VTRegionObject> referenceRegion, VTRef<VTRegionObject> targetRegion)
        : m_referenceRegion(std::move(referenceRegion)), m_targetRegion(std::move(targetRegion))
    {
    }

    const VTRef<VTRegionObject>& GetReferenceRegion() const { return m_referenceRegion; }
    const VTRef<VTRegionObject>& GetTargetRegion() const { return m_targetRegion; }
    int GetState() const { return m_state.load(); }
    void SetState(int state) { m_state.store(state); }

    void AddTaskResult(VTRef<VTTaskOutputAtomResult> result);
    int GetResultCount() const;
    // index must be below GetResultCount(); outside it gives null.
    VTRef<VTTaskOutputAtomResult> GetTaskResult(int index) const;

private:
    VTRef<VTRegionObject> m_referenceRegion;
    VTRef<VTRegionObject> m_targetRegion;
    std::atomic<int> m_state{kRunning};
    std::vector<VTRef<VTTaskOutputAtomResult>> m_results;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
