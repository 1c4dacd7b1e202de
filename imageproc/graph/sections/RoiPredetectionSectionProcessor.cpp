/*
 * Runs region predetection on one region and hands each new region straight on to the next
 * section, or to the task output if this section is the last. ExecuteSection fetches the data of
 * each predetection node, maps the finds to the source image, drops duplicates and records the
 * rest in the shared output and in its own result unit. PassOn runs the next section at once and
 * reports whether the stop condition is met. When the nodes are done or the run was stopped, the
 * unit is published and the region's data is removed from the tree and the graph's caches.
 */
#include "falvex/RoiPredetectionSectionProcessor.h"

#include <ctime>
#include <mutex>
#include <shared_mutex>

#include "falvex/DataProcessHelpers.h"
#include "falvex/PN_PredetectedRegions.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/ProcessLogScope.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTaskOutputAtomResult.h"

namespace veltrosan {

namespace {

bool TimedOut(const VTRef<VTSourceImageObject>& source)
{
    // A missing source counts as not timed out.
    return source && source->IsTimeOut();
}

}  // namespace

int RoiPredetectionSectionProcessor::ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                                                    SectionOutputStruct* output, bool)
{
    ProcessLogScope log("RoiPredetectionSectionProcessor::ExecuteSection");
    if (!m_tree || !region || !output)
        return EC_PARAMETER_VALUE_INVALID;
    VTRef<VTSourceImageObject> source = region->GetSourceImageObject();
    VTRef<RoiPredetectionResultUnit> unit(
        new RoiPredetectionResultUnit(CalcSectionUnitHashId(region.get()), GetSourceImageObjectMatrix(source)));
    // Handed out before the work starts, so the caller has the unit even when a later step returns
    // an error.
    result = unit;
    VTRef<SourceImagePhaseCache> phase = SourceImagePhaseCache::GetFromCachePool(source.get());
    auto* graph = phase ? dynamic_cast<SectionDependencyGraph*>(phase->GetSectionGraph()) : nullptr;
    if (!graph)
        return EC_UNKNOWN;
    const std::string& treeName = m_tree->GetTreeName();
    graph->ClearSection(treeName);

    const std::string regionId = region->GetRegionHashId();
    // Looked up, never inserted: other task runs read the same tree.
    const auto& byStage = m_tree->GetNodesMap();
    const auto entry = byStage.find(IRUT_PREDETECTED_REGIONS);
    const std::vector<ParameterNodeBase*> nodes =
        entry == byStage.end() ? std::vector<ParameterNodeBase*>() : entry->second;
    const bool timing = AllowLogging(9, kLogModeText);
    bool stopped = false;
    for (ParameterNodeBase* base : nodes) {
        auto* node = dynamic_cast<PN_PredetectedRegions*>(base);
        if (!node)
            continue;
        // The clock is read just when logging is on; the difference times 1000 / CLOCKS_PER_SEC is
        // in milliseconds.
        const std::clock_t start = timing ? std::clock() : 0;
        VTRef<DW_PredetectedRegions> data = node->GetData(region.get(), nullptr, true);
        DP_DetectROIs* process = data ? data->GetData(true) : nullptr;
        if (!process) {
            // Missing data has two meanings: after a timeout the section ends here and drops the
            // region's data, otherwise this node had nothing to give and the next one is tried.
            // Regions already put in the output stay there.
            if (TimedOut(source)) {
                m_tree->RemoveData(regionId);
                return EC_TIMEOUT;
            }
            continue;
        }
        VTRef<VTVector<PredetectedRegionObject>> detected = process->GetEntityData(true);
        const VTMatrix* toSource = process->GetTransformMatToSourceImage();
        if (timing)
            VTLog::m_instance.WriteTextLog(9, "detected cost %d",
                                           static_cast<int>((std::clock() - start) * 1000 / CLOCKS_PER_SEC));
        if (!detected)
            continue;
        for (const PredetectedRegionObject& found : detected->values()) {
            VTRef<PredetectedRegionObject> mapped;
            // When both the find and the input are the whole image, the source alone describes the
            // result and no transform is needed. A find that covers a smaller input region still
            // has to be mapped to that region's place.
            if (found.RegionIsWholeImage() && region->RegionIsWholeImage())
                mapped = VTRef<PredetectedRegionObject>(
                    new PredetectedRegionObject(source, node->GetRegionPredetectionMode().mode));
            else
                mapped = VTRef<PredetectedRegionObject>(new PredetectedRegionObject(source, &found, toSource));
            mapped->SetTargetROIDefName(output->targetROIDefName);
            // The output is shared by the runs of this section, so this drops repeats from other
            // nodes and from earlier input regions.
            if (HasSameRegion(output, mapped))
                continue;
            // Recorded before PassOn, because the stop condition looks at the output and has to
            // see this region.
            output->sectionRegions[m_tree->GetSectionType()].push_back(mapped);
            unit->AddElement(mapped);
            if (PassOn(graph, mapped, output)) {
                // Ends both loops but does not return, so publishing and cleanup below still run.
                stopped = true;
                break;
            }
        }
        if (stopped)
            break;
    }

    // Comes after the loops, so receivers get one unit with the regions of all nodes, after the
    // next section has run on them.
    Publish(unit.get());
    m_tree->RemoveData(regionId);
    ClearCacheAfterSection(graph, region, unit->GetElementsVec());
    graph->RemoveProcessingRegion(treeName, region);
    return EC_OK;
}

bool RoiPredetectionSectionProcessor::HasSameRegion(SectionOutputStruct* output,
                                                    const VTRef<PredetectedRegionObject>& region) const
{
    // Uses find so that asking does not create an empty list for the section type.
    auto it = output->sectionRegions.find(m_tree->GetSectionType());
    if (it == output->sectionRegions.end())
        return false;
    for (const VTRef<VTRegionObject>& produced : it->second) {
        // Regions are compared by their corner points; mode and score play no part.
        if (produced && produced->IsTotSamePoints(region->GetRegionQuad().GetVertices()))
            return true;
    }
    return false;
}

bool RoiPredetectionSectionProcessor::PassOn(SectionDependencyGraph* graph, VTRef<PredetectedRegionObject> region,
                                             SectionOutputStruct* output)
{
    // The region in its base type, for the next section and the task result; both references point
    // to the same object.
    VTRef<VTRegionObject> asRegion(region.get());
    if (m_next) {
        // Depth first: the next section runs on this region before the next one is looked at.
        m_next->AddPendingRegionToSection(graph, asRegion);
        VTRef<SectionResultUnitBase> nextResult;
        m_next->ExecuteSection(asRegion, nextResult, output, true);
    } else if (output->taskOutput) {
        VTRef<VTRegionObject> reference = output->taskOutput->GetReferenceRegion();
        // Set before the atom result is made from the region.
        region->SetReferenceRegion(reference);
        output->taskOutput->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(asRegion)));
        // Signalled after the result is added, so that a thread woken by it finds the result in
        // place.
        if (output->semaphore)
            output->semaphore->Produce();
    }
    // Without a stop function the section goes through all its regions. The test comes after the
    // region was passed on, so it also sees what the next section added.
    return m_stop && m_stop(output, m_setting);
}

void RoiPredetectionSectionProcessor::Publish(RoiPredetectionResultUnit* unit)
{
    IntermediateResultReceiverVector* receivers = m_tree->GetIntermediateResultReceivers();
    if (!receivers)
        return;
    // Held while the callbacks run: other readers may go on, but a callback must not take this
    // lock exclusively, or it would wait for itself.
    std::shared_lock<std::shared_mutex> guard(receivers->lock);
    for (CIntermediateResultReceiver* receiver : receivers->receivers) {
        if (receiver && NeedExecuteIntermediateResultCallback(receiver, IRUT_PREDETECTED_REGIONS, &m_extraInfo))
            receiver->OnPredetectedRegionsReceived(unit, &m_extraInfo);
    }
}

}  // namespace veltrosan
