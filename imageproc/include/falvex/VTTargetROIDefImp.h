#pragma once

#include <set>
#include <string>
#include <vector>

#include "falvex/VTLX_LocationOffsetStruct.h"
#include "falvex/VTReferenceFilter.h"
#include "falvex/VT_TargetROIDef.h"
#include "ostrune/CapturedResultItemType.h"
#include "ostrune/EventOutputStruct.h"
#include "ostrune/VTDependencyGraph.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSourceImageObject.h"
#include "ostrune/VTTargetROIDef.h"

namespace veltrosan {

// Names of the nodes that frame every definition graph.
VT_API extern const char* const BeginTargetROIDefName;  // "TargetROIDef_Begin_Node"
VT_API extern const char* const EndTargetROIDefName;    // "TargetROIDef_End_Node"

// A target ROI definition of a capture: derives target regions from its
// parents' regions and creates the task units on them. Events, finishing and
// task creation run on the capture thread only.
class VTParameterTreeGroup;

class VT_API VTTargetROIDefImp : public VTTargetROIDef {
public:
    // Links itself below each parent and listens to it. The definition's
    // settings must outlive the node.
    VTTargetROIDefImp(VTDependencyGraph* graph, VTRef<VT_TargetROIDef> definition,
                      std::vector<VTTargetROIDef*>& parents);
    // Begin or end node: no settings, filter, tasks or offset.
    VTTargetROIDefImp(VTDependencyGraph* graph, const std::string& name);
    ~VTTargetROIDefImp() override;

    void CheckFinishStatus(SourceImageCacheBase* cache) override;
    void RemoveTaskOutput(SourceImageCacheBase* cache, VTTaskOutput* output) override;
    void NotifyListeners(TargetROIDefEvent* event) override;
    void HandleSingleRegionCompeleteEvent(TargetROIDefEvent* event) override;
    void HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* event) override;

    void CalcLocationAndCreateTask(VTRef<VTRegionObject> referenceRegion, EventOutputStruct* output);

    // Raises this node's level to at least level and every descendant's to
    // at least its parent's level + 1: levels become longest-path lengths.
    void UpdatePriorityLevelRecursively(int level);
    // Stores image priority - level as this definition's priority for the image.
    void FillTargetDefPriorityLevel(VTSourceImageObject* sourceImage);
    void InsertCapturedResultTypes(std::set<CapturedResultItemType>& types);
    // The result kind a task's trees produce, decided by its last section.
    static void InsertCapturedResultTypes(VTParameterTreeGroup* group, std::set<CapturedResultItemType>& types);

    // Null for the begin and end nodes.
    const VTLX_LocationOffsetStruct* GetLocationOffset() const { return m_offset; }
    VTReferenceFilter* GetFilter() const { return static_cast<VTReferenceFilter*>(m_referenceFilter.get()); }

private:
    const VTLX_LocationOffsetStruct* m_offset = nullptr;
};

}  // namespace veltrosan
