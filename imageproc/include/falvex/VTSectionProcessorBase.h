#pragma once

#include <string>
#include <vector>

#include "falvex/SectionDependencyGraph.h"
#include "falvex/SectionOutputStruct.h"
#include "falvex/SectionResultUnitBase.h"
#include "falvex/VT_TaskSettingBase.h"

namespace veltrosan {

// Runs one section of a task on one region and hands what it finds to the
// next section's processor (or, in the last section, to the task output).
class VT_API VTSectionProcessorBase : public VTObjectBase {
public:
    using StopCallback = bool (*)(SectionOutputStruct*, VT_TaskSettingBase*);

    // None of the pointers is owned.
    VTSectionProcessorBase(VT_TaskSettingBase* setting, VTParameterTree* tree, VTSectionProcessorBase* next,
                           StopCallback stop);
    ~VTSectionProcessorBase() override = default;

    // 0 on success, else an error code.
    virtual int ExecuteSection(VTRef<VTRegionObject> region, VTRef<SectionResultUnitBase>& result,
                               SectionOutputStruct* output, bool flag) = 0;

    // Names one section result unit: the tree's name with the region's id.
    std::string CalcSectionUnitHashId(VTRegionObject* region) const;
    void AddPendingRegionToSection(SectionDependencyGraph* graph, VTRef<VTRegionObject> region);
    // Keeps the cache when the region itself is passed on (the next section
    // works on it and reuses its data).
    void ClearCacheAfterSection(SectionDependencyGraph* graph, VTRef<VTRegionObject> region,
                                std::vector<VTRef<VTRegionObject>>& outputs);

    VTParameterTree* GetTree() const { return m_tree; }
    VTSectionProcessorBase* GetNextProcessor() const { return m_next; }
    const intermediate_results::IntermediateResultExtraInfo* GetSectionExtraInfo() const { return &m_extraInfo; }

protected:
    VTParameterTree* m_tree;
    VTSectionProcessorBase* m_next;
    VT_TaskSettingBase* m_setting;
    StopCallback m_stop;
    intermediate_results::IntermediateResultExtraInfo m_extraInfo;
};

}  // namespace veltrosan
