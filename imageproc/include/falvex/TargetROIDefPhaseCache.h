#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "falvex/TaskPhaseCache.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class VTTaskOutput;

// One definition's progress on one image. Used from the capture thread only.
class VT_API TargetROIDefPhaseCache : public VTObjectBase {
public:
    TargetROIDefPhaseCache() = default;

    // The parents' phase caches for the same image; not owned.
    std::vector<TargetROIDefPhaseCache*>& GetParents() { return m_parents; }
    // Outputs created for the definition that the engine has not removed yet; not owned.
    std::set<VTTaskOutput*>& GetOutputsInFlight() { return m_outputsInFlight; }
    // By task name, for tasks that run section trees.
    std::map<std::string, VTRef<TaskPhaseCache>>& GetTaskPhases() { return m_taskPhases; }
    TaskPhaseCache* GetTaskPhase(const std::string& taskName) const;

    bool IsInputComplete() const { return m_inputComplete; }
    void SetInputComplete(bool complete = true) { m_inputComplete = complete; }
    bool IsFinished() const { return m_finished; }
    void SetFinished(bool finished = true) { m_finished = finished; }

private:
    std::vector<TargetROIDefPhaseCache*> m_parents;
    std::set<VTTaskOutput*> m_outputsInFlight;
    std::map<std::string, VTRef<TaskPhaseCache>> m_taskPhases;
    bool m_inputComplete = false;  // every parent has finished
    bool m_finished = false;       // input complete and nothing in flight
};

}  // namespace veltrosan
