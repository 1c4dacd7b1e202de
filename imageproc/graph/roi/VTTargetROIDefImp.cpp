/*
 * Implements a graph node that turns a finished reference region into task outputs and units, and
 * tracks per image when its definition is done. A region event goes through the filter and the
 * offset to CalcLocationAndCreateTask, which queues work and marks it as in flight.
 * RemoveTaskOutput takes such a mark away, and CheckFinishStatus closes the node once its parents
 * are finished and no marks remain, then moves on to the children. The state of an image lives in
 * its phase cache, found by definition name, so one node can serve several images.
 */
#include "falvex/VTTargetROIDefImp.h"

#include <algorithm>
#include <map>
#include <vector>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/TargetROIDefWalk.h"
#include "falvex/TargetRegionFromReference.h"
#include "falvex/VTParameterTreeGroup.h"
#include "falvex/VT_CommonTaskObject.h"
#include "ostrune/TargetROIDefEvent.h"
#include "ostrune/VTTargetTaskUnit.h"
#include "ostrune/VTTaskOutput.h"

namespace veltrosan {

// These names are reserved: begin and end share the phase map with ordinary definitions, and the
// end name is what marks an image as completed.
const char* const BeginTargetROIDefName = "TargetROIDef_Begin_Node";
const char* const EndTargetROIDefName = "TargetROIDef_End_Node";

// Links the node below its parents, which must already exist. A null definition leaves it without
// a name, tasks or links.
VTTargetROIDefImp::VTTargetROIDefImp(VTDependencyGraph* graph, VTRef<VT_TargetROIDef> definition,
                                     std::vector<VTTargetROIDef*>& parents)
{
    m_graph = graph;
    m_priorityLevel = -1;
    if (!definition)
        return;
    m_setting.name = definition->GetName();
    VT_LocationStruct& location = definition->GetLocation();
    if (const VTRef<VT_ReferenceObjectFilter>& filter = location.GetReferenceObjectFilter())
        m_referenceFilter = VTRef<VTReferenceFilterBase>(new VTReferenceFilter(filter.get()));
    // Points into the definition's own location, so the definition has to outlive the node.
    m_offset = &location.GetOffset();
    for (const std::string& taskName : definition->GetTaskSettingNameArray()) {
        const TaskType type = definition->GetTaskType(taskName);
        // A task of unknown type is dropped, and a repeated task name keeps its first setting.
        if (type == TT_UNKNOWN || m_setting.taskSettings.count(taskName) != 0)
            continue;
        m_setting.taskSettings.emplace(taskName, MakeRef<VTTargetTaskSetting>(taskName, type));
    }
    // Two links are needed: the parent link serves levels and finishing, and the listener link
    // carries the parent's region events here.
    for (VTTargetROIDef* parent : parents) {
        AddParentDefNode(parent);
        parent->RegisterListener(this);
    }
}

VTTargetROIDefImp::VTTargetROIDefImp(VTDependencyGraph* graph, const std::string& name)
{
    m_graph = graph;
    m_setting.name = name;
    m_priorityLevel = -1;
}

VTTargetROIDefImp::~VTTargetROIDefImp() = default;

// Sets levels to the longest path from this node. If A is at 1, B is below A, and C is below both,
// C gets 2 from A but ends at 3 through B. Levels can rise but not fall.
void VTTargetROIDefImp::UpdatePriorityLevelRecursively(int level)
{
    // Walked without recursion, each node below once all its parents below
    // this one are done: linear in the edges however deep or diamond-shaped
    // the graph, where a call per child would walk every path.
    std::map<VTTargetROIDef*, std::size_t> waiting = CountParentLinksBelow(this);
    m_priorityLevel = std::max(m_priorityLevel, level);
    std::vector<VTTargetROIDefImp*> ready{this};
    while (!ready.empty()) {
        VTTargetROIDefImp* node = ready.back();
        ready.pop_back();
        for (VTTargetROIDef* child : node->GetChildDefNodes()) {
            auto* below = static_cast<VTTargetROIDefImp*>(child);
            below->m_priorityLevel = std::max(below->m_priorityLevel, node->m_priorityLevel + 1);
            // A child is released after its last incoming link is counted. Released earlier, it
            // could pass a level that is still too low to its own children.
            if (--waiting[child] == 0)
                ready.push_back(below);
        }
    }
}

void VTTargetROIDefImp::FillTargetDefPriorityLevel(VTSourceImageObject* sourceImage)
{
    // Deeper nodes get smaller numbers: image priority 20 at level 3 gives 17.
    if (sourceImage)
        sourceImage->GetDefinitionPriorities()[m_setting.name] =
            sourceImage->GetPriority() - static_cast<unsigned>(m_priorityLevel);
}

// Tasks that were not activated are left out, since they get no units and so produce no results.
void VTTargetROIDefImp::InsertCapturedResultTypes(std::set<CapturedResultItemType>& types)
{
    for (auto& entry : m_setting.taskSettings) {
        VTTargetTaskSetting* task = entry.second.get();
        if (!task || !task->IsActivatedTask())
            continue;
        // Product task objects build their section trees through the common
        // task object; any other kind of task object has none to report.
        if (auto* common = dynamic_cast<VT_CommonTaskObject*>(task->GetTaskObject()))
            InsertCapturedResultTypes(common->GetTreeGroup(), types);
    }
}

void VTTargetROIDefImp::InsertCapturedResultTypes(VTParameterTreeGroup* group,
                                                  std::set<CapturedResultItemType>& types)
{
    if (!group || group->GetSectionTrees().empty() || !group->GetSectionTrees().back())
        return;
    // The last section tree alone decides the type. A group ending in ST_TEXT_LINE_RECOGNITION
    // reports text lines, whatever trees come before it.
    switch (group->GetSectionTrees().back()->GetSectionType()) {
    case ST_BARCODE_DECODING: types.insert(CRIT_DECODED_BARCODES); break;
    case ST_TEXT_LINE_RECOGNITION: types.insert(CRIT_RECOGNIZED_TEXT_LINES); break;
    case ST_DOCUMENT_DETECTION: types.insert(CRIT_DETECTED_QUADS); break;
    case ST_DOCUMENT_NORMALIZATION: types.insert(CRIT_NORMALIZED_IMAGES); break;
    default: break;
    }
}

// Closes the definition for one image in two steps: its input is complete when the parents are
// finished, and it is finished when no outputs are in flight either. It can be called repeatedly,
// and calls that come too early or too late change nothing. Begin has no parents, so a call on it
// starts the cascade.
void VTTargetROIDefImp::CheckFinishStatus(SourceImageCacheBase* cache)
{
    auto* imageCache = dynamic_cast<SourceImagePhaseCache*>(cache);
    TargetROIDefPhaseCache* phase = imageCache ? imageCache->GetDefinitionPhase(m_setting.name) : nullptr;
    if (!phase || phase->IsFinished())
        return;
    if (!phase->IsInputComplete()) {
        for (TargetROIDefPhaseCache* parent : phase->GetParents()) {
            if (parent && !parent->IsFinished())
                return;
        }
        // Set once per image, so the section graph is told just once that no more regions will
        // come in.
        phase->SetInputComplete();
        if (SectionGraphLink* sections = imageCache->GetSectionGraph()) {
            for (auto& task : phase->GetTaskPhases()) {
                if (task.second && task.second->HasSections())
                    sections->SetCompletedInput(task.second->GetFirstSectionId(), true);
            }
        }
    }
    // Outputs must be marked as in flight before the last parent finishes. Otherwise this set is
    // empty too soon and the definition closes without them.
    if (!phase->GetOutputsInFlight().empty())
        return;
    phase->SetFinished();
    if (m_setting.name == EndTargetROIDefName)
        imageCache->SetCompleted();
    // A child finished earlier returns at once, so the cascade costs one
    // call per edge whatever the shape of the graph.
    for (VTTargetROIDef* child : m_childDefNodes)
        child->CheckFinishStatus(cache);
}

// Removing the last output does not finish the definition by itself; a call to CheckFinishStatus
// has to follow.
void VTTargetROIDefImp::RemoveTaskOutput(SourceImageCacheBase* cache, VTTaskOutput* output)
{
    auto* imageCache = dynamic_cast<SourceImagePhaseCache*>(cache);
    if (TargetROIDefPhaseCache* phase = imageCache ? imageCache->GetDefinitionPhase(m_setting.name) : nullptr)
        phase->GetOutputsInFlight().erase(output);
}

void VTTargetROIDefImp::NotifyListeners(TargetROIDefEvent* event)
{
    if (!event)
        return;
    // Events of other types reach no listener.
    for (TargetROIDefEventListener* listener : m_listeners) {
        if (event->type == TRDE_SINGLE_REGION_COMPLETE)
            listener->HandleSingleRegionCompeleteEvent(event);
        else if (event->type == TRDE_TASK_UNIT_OUTPUT_COMPLETE)
            listener->HandleTaskUnitOutputCompeleteEvent(event);
    }
}

void VTTargetROIDefImp::HandleSingleRegionCompeleteEvent(TargetROIDefEvent* event)
{
    if (!event || !event->data)
        return;
    // The cast from the untyped pointer checks nothing, so the sender of this event must let data
    // point to a VTRef<VTRegionObject>.
    CalcLocationAndCreateTask(*static_cast<VTRef<VTRegionObject>*>(event->data), event->output);
}

void VTTargetROIDefImp::HandleTaskUnitOutputCompeleteEvent(TargetROIDefEvent* /*event*/) {}

// Adds one output and one unit for each activated task, provided the region passes the filter and
// yields a target. Two activated tasks give two outputs that share the same target region.
void VTTargetROIDefImp::CalcLocationAndCreateTask(VTRef<VTRegionObject> referenceRegion, EventOutputStruct* output)
{
    // Without the loop's queues nothing would keep a new output alive.
    if (!referenceRegion || !m_offset || !output || !output->taskOutputs || !output->taskUnits)
        return;
    if (m_referenceFilter && !m_referenceFilter->FilterReference(referenceRegion.get()))
        return;
    VTRef<TargetRoiObject> target =
        CreateTargetRegionFromReferenceRegion(referenceRegion.get(), m_setting.name, *m_offset);
    if (!target)
        return;
    VTRef<SourceImagePhaseCache> cache =
        SourceImagePhaseCache::GetFromCachePool(referenceRegion->GetSourceImageObject().get());
    if (!cache)
        return;
    VTSourceImageObject* sourceImage = cache->GetSourceImage().get();
    TargetROIDefPhaseCache* phase = cache->GetDefinitionPhase(m_setting.name);
    if (!sourceImage || !phase)
        return;
    // Map entries stay put, so every unit may point at the priority.
    unsigned* priority = &sourceImage->GetDefinitionPriorities()[m_setting.name];
    VTRef<VTRegionObject> targetRegion(target.get());
    for (auto& entry : m_setting.taskSettings) {
        VTTargetTaskSetting* task = entry.second.get();
        if (!task || !task->IsActivatedTask())
            continue;
        VTRef<VTTaskOutput> taskOutput(new VTTaskOutput(referenceRegion, targetRegion));
        VTRef<VTTargetTaskUnit> unit(
            new VTTargetTaskUnit(taskOutput.get(), task, output->semaphore, priority));
        output->taskOutputs->push_back(taskOutput);
        output->taskUnits->push_back(unit);
        // This mark keeps the definition open until RemoveTaskOutput erases it.
        phase->GetOutputsInFlight().insert(taskOutput.get());
        TaskPhaseCache* taskPhase = phase->GetTaskPhase(entry.first);
        // The region is registered with the task's first section, the same one for which
        // CheckFinishStatus later reports complete input.
        if (taskPhase && taskPhase->HasSections() && cache->GetSectionGraph())
            cache->GetSectionGraph()->AddProcessingRegion(taskPhase->GetFirstSectionId(), target.get());
    }
}

}  // namespace veltrosan
