#pragma once

#include <set>
#include <string>
#include <vector>

#include "ostrune/TargetDefSetting.h"
#include "ostrune/TargetROIDefEvent.h"
#include "ostrune/TargetROIDefEventListener.h"
#include "ostrune/VTReferenceFilterBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class SourceImageCacheBase;
class VTDependencyGraph;
class VTTaskOutput;

// A node of a capture template's dependency graph: the tasks to run on the
// regions its parent definitions found. Links and listeners are plain
// pointers among nodes of one graph, which owns them all.
class VT_API VTTargetROIDef : public VTObjectBase, public TargetROIDefEventListener {
public:
    VTTargetROIDef() = default;
    ~VTTargetROIDef() override = default;

    virtual void CheckFinishStatus(SourceImageCacheBase* cache) = 0;
    virtual void RemoveTaskOutput(SourceImageCacheBase* cache, VTTaskOutput* output) = 0;
    virtual void NotifyListeners(TargetROIDefEvent* event) = 0;
    void HandleSingleRegionCompeleteEvent(TargetROIDefEvent* /*event*/) override {}
    void HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* /*event*/) override {}

    std::string& GetTargetDefName() { return m_setting.name; }
    TargetDefSetting* GetTargetDefSetting() { return &m_setting; }
    std::vector<VTTargetROIDef*>& GetParentDefNodes() { return m_parentDefNodes; }
    std::vector<VTTargetROIDef*>& GetChildDefNodes() { return m_childDefNodes; }
    // Both record the link on both nodes; a repeated call records it again.
    void AddParentDefNode(VTTargetROIDef* parent);
    void AddChildDefNode(VTTargetROIDef* child);
    // A listener already registered is kept once.
    void RegisterListener(TargetROIDefEventListener* listener);
    const std::set<TargetROIDefEventListener*>& GetListeners() const { return m_listeners; }
    int GetPriorityLevel() const { return m_priorityLevel; }
    VTReferenceFilterBase* GetReferenceFilter() const { return m_referenceFilter.get(); }
    void SetReferenceFilter(VTRef<VTReferenceFilterBase> filter) { m_referenceFilter = std::move(filter); }

    void ActivateAllTask();
    // flags[0..2] by task type: text, barcode, table; other task types are
    // never activated here, activated tasks stay as they are.
    void ActivateTaskByAtomicTypeFlag(const bool* flags);

protected:
    VTRef<VTReferenceFilterBase> m_referenceFilter;  // null: every parent region is accepted
    VTDependencyGraph* m_graph = nullptr;
    std::vector<VTTargetROIDef*> m_parentDefNodes;
    std::vector<VTTargetROIDef*> m_childDefNodes;
    TargetDefSetting m_setting;
    std::set<TargetROIDefEventListener*> m_listeners;
    int m_priorityLevel = 0;  // depth in the graph, set by the concrete node
};

}  // namespace veltrosan
