#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ostrune/CapturedResultItemType.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTTargetROIDef.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

// The graph of target ROI definitions of one capture template. It is the
// owner of its images' entries in the process-wide data cache.
class VT_API VTDependencyGraph : public VTObjectBase {
public:
    VTDependencyGraph() = default;
    ~VTDependencyGraph() override = default;

    virtual VTTargetROIDef* GetTargetROIDefNode(const std::string& name) = 0;
    virtual bool LoadSourceImageToQueue(VTImageData* image, VTRef<VTTaskOutput>& output, int timeoutTicks) = 0;
    virtual std::vector<VTTargetROIDef*>& GetOutputDefNodes() = 0;
    virtual std::set<CapturedResultItemType>& GetOutputResultTypes() = 0;
    virtual void SetOutputResultTypes() = 0;

    VTTargetROIDef* GetBeginNode() const { return m_beginNode.get(); }
    VTTargetROIDef* GetEndNode() const { return m_endNode.get(); }
    std::map<std::string, VTRef<VTTargetROIDef>>& GetTargetDefNodesMap() { return m_targetDefNodes; }
    const std::string& GetName() const { return m_name; }
    // False, changing nothing, for an empty or already used name.
    bool AddTargetROIDefNode(const std::string& name, VTTargetROIDef* node);

    // Once the signed priority counter has wrapped, shifts the priorities of
    // this graph's cached images down to start at the priority step again and
    // corrects the counter; with nothing cached the counter restarts at 0.
    void CheckPriorityOverflow();
    int GetPriorityCounter() const;
    unsigned int GetPriorityStep() const { return m_priorityStep; }

protected:
    std::string m_name;
    std::map<std::string, VTRef<VTTargetROIDef>> m_targetDefNodes;  // without begin and end nodes
    VTRef<VTTargetROIDef> m_beginNode;
    VTRef<VTTargetROIDef> m_endNode;
    int m_loadCount = 0;
    unsigned int m_priorityStep = 0;
    int m_priorityCounter = 0;
    mutable std::mutex m_lock;  // guards the counters and image loading
};

}  // namespace veltrosan
