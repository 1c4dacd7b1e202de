#pragma once

#include <string>
#include <vector>

#include "falvex/IntermediateResultReceiverVector.h"
#include "falvex/VTParameterTreeGroup.h"
#include "falvex/VT_TaskSettingBase.h"
#include "ostrune/VT_TaskObjectBase.h"

namespace veltrosan {

// Common base of the product task objects: builds one parameter tree per
// section of the task when its setting is initialised, and the tree parts
// the products share.
class VT_API VT_CommonTaskObject : public VT_TaskObjectBase {
public:
    VT_CommonTaskObject();
    ~VT_CommonTaskObject() override = default;

    int ExecuteTask(VTTaskOutput* output, VTSemaphore* semaphore) override = 0;
    // 0, or -10038 when no tree group could be built (null setting).
    int InitTaskSetting(void* setting, const std::string& targetDefName, const std::string& taskName) override;
    // The task's sections in processing order.
    virtual std::vector<SectionType> GetTaskAllSections() = 0;
    virtual VTRef<VTParameterTree> CreateDetectQuadsSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                const std::string&);
    virtual VTRef<VTParameterTree> CreateNormalizedImgSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                  const std::string&);
    virtual VTRef<VTParameterTree> CreateLocalizedTextLineSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                      const std::string&);
    virtual VTRef<VTParameterTree> CreateRecognizeTextLineSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                      const std::string&);
    virtual VTRef<VTParameterTree> CreateLocalizedBarcodeSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                     const std::string&);
    virtual VTRef<VTParameterTree> CreateDecodeBarcodeSectionTree(VT_TaskSettingBase*, const std::string&,
                                                                  const std::string&);

    VTParameterTreeGroup* GetTreeGroup() const { return m_treeGroup.get(); }
    // The setting given to InitTaskSetting; null before.
    VT_TaskSettingBase* GetTaskSetting() const { return static_cast<VT_TaskSettingBase*>(m_setting); }
    const intermediate_results::IntermediateResultExtraInfo* GetTaskExtraInfo() const { return &m_extraInfo; }
    // Set before InitTaskSetting: the trees take the list while they are built.
    void SetIntermediateResultReceivers(IntermediateResultReceiverVector* receivers) { m_receivers = receivers; }
    IntermediateResultReceiverVector* GetIntermediateResultReceivers() const { return m_receivers; }

protected:
    VTRef<VTParameterTreeGroup> InitParameterTreeGroup(void* setting, const std::string& targetDefName,
                                                       const std::string& taskName);
    VTRef<VTParameterTree> CreatePredetectRegionSectionTree(VT_TaskSettingBase* setting,
                                                            const std::string& targetDefName,
                                                            const std::string& taskName);
    VTRef<VTParameterTree> CreateSectionPart2CommonTree(VT_TaskSettingBase* setting, const std::string& targetDefName,
                                                        const std::string& taskName, SectionType section,
                                                        bool eraseTextZone, unsigned long long formatMask);
    VTRef<VTParameterTree> CreateSectionPart2TreeBeforeBinNodes(VT_TaskSettingBase* setting,
                                                                const std::string& targetDefName,
                                                                const std::string& taskName, SectionType section);
    VTRef<VTParameterTree> AddBinNodesToPart2Tree(VT_TaskSettingBase* setting, SectionType section,
                                                  VTRef<VTParameterTree> tree,
                                                  const std::vector<VTLX_BinarizationModeStruct>& modes,
                                                  bool eraseTextZone, unsigned long long formatMask);
    // Names a section result reported as a task result.
    std::string CalcTaskUnitHashId(VTRegionObject* region, SectionType section) const;

private:
    void* m_setting = nullptr;
    VTRef<VTParameterTreeGroup> m_treeGroup;
    intermediate_results::IntermediateResultExtraInfo m_extraInfo;
    IntermediateResultReceiverVector* m_receivers = nullptr;
};

// The trees' stage chains from one image parameter, independent of a task
// setting: down to the enhanced grayscale nodes, and the binarisation chains
// below them.
VT_API VTRef<VTParameterTree> BuildPart2TreeBeforeBinNodes(VT_ImageParameter& parameter,
                                                           const std::string& targetDefName,
                                                           const std::string& taskName, SectionType section);
VT_API void AddBinNodesFromImageParameter(VT_ImageParameter& parameter, VTParameterTree* tree,
                                          const std::vector<VTLX_BinarizationModeStruct>& modes, int maxThreads,
                                          bool eraseTextZone = false, unsigned long long formatMask = 0);

}  // namespace veltrosan
