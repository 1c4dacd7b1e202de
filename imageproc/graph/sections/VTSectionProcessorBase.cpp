/*
 * Gives each section processor the extra info attached to its section-level results and the hash
 * id of a region's unit, and marks where a region's time in the dependency graph starts and ends.
 * A region is added and cleared under the tree's name, so without a tree both steps do nothing.
 */
#include "falvex/VTSectionProcessorBase.h"

#include <string>

#include "falvex/DataProcessHashIds.h"

namespace veltrosan {

VTSectionProcessorBase::VTSectionProcessorBase(VT_TaskSettingBase* setting, VTParameterTree* tree,
                                               VTSectionProcessorBase* next, StopCallback stop)
    : m_tree(tree), m_next(next), m_setting(setting), m_stop(stop)
{
    m_extraInfo.targetROIDefName = tree ? tree->GetTargetDefName().c_str() : nullptr;
    m_extraInfo.taskName = tree ? tree->GetTaskName().c_str() : nullptr;
    m_extraInfo.isSectionLevelResult = true;
    m_extraInfo.sectionType = tree ? static_cast<int>(tree->GetSectionType()) : 0;
}

std::string VTSectionProcessorBase::CalcSectionUnitHashId(VTRegionObject* region) const
{
    if (!m_tree || !region)
        return std::string();
    // Every zone's unit is named: the tree's name is not hashed again.
    return GenerateJoinedHashId(m_tree->GetTreeNameHash(), m_tree->GetTreeName(), region->GetRegionHashId());
}

void VTSectionProcessorBase::AddPendingRegionToSection(SectionDependencyGraph* graph, VTRef<VTRegionObject> region)
{
    if (graph && m_tree)
        graph->AddProcessingRegion(m_tree->GetTreeName(), region);
}

void VTSectionProcessorBase::ClearCacheAfterSection(SectionDependencyGraph* graph, VTRef<VTRegionObject> region,
                                                    std::vector<VTRef<VTRegionObject>>& outputs)
{
    if (!graph || !m_tree || !region)
        return;
    // Ids are compared, not pointers: if an output carries the input's id, the region lives on
    // under it and its cached data must stay. A null output is passed over.
    const std::string id = region->GetRegionHashId();
    for (auto& output : outputs) {
        if (output && output->GetRegionHashId() == id)
            return;
    }
    graph->ClearSection(m_tree->GetTreeName(), region);
}

}  // namespace veltrosan
