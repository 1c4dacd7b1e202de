#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "falvex/IntermediateResultReceiverVector.h"
#include "falvex/ParamNodeGroup.h"
#include "falvex/ParameterNodeBase.h"
#include "falvex/SectionType.h"

namespace veltrosan {

// One section's tree of data nodes; owns its nodes.
class VT_API VTParameterTree : public VTObjectBase {
public:
    VTParameterTree(const std::string& targetDefName, const std::string& taskName, SectionType section);
    ~VTParameterTree() override;

    // False, changing nothing, for a node without section UUID or with one
    // already present; on acceptance the node joins its parent's children.
    bool PushBackNode(VTRef<ParameterNodeBase> node);
    void RemoveData(const std::string& regionHashId);
    void RemoveDataBySourceID(const std::string& sourceHashId);
    VTRef<ParameterNodeBase> FindTreeNodeFromMapByID(const std::string& sectionUUID) const;
    ParameterNodeBase* GetNodeByHashIdAndStageType(const std::string& sectionUUID,
                                                   IntermediateResultUnitType stage) const;

    // "[definition][task][section]"; the section's name is its type without "ST_".
    const std::string& GetTreeName() const { return m_treeName; }
    // The running BKDR hash of the tree's name, for ids that start with it.
    std::uint32_t GetTreeNameHash() const { return m_treeNameHash; }
    const std::string& GetTargetDefName() const { return m_targetDefName; }
    const std::string& GetTaskName() const { return m_taskName; }
    const std::string& GetSectionTypeName() const { return m_sectionName; }
    SectionType GetSectionType() const { return m_sectionType; }
    const intermediate_results::IntermediateResultExtraInfo* GetIntermediateResultExtraInfo() const { return &m_extraInfo; }
    IntermediateResultReceiverVector* GetIntermediateResultReceivers() const { return m_receivers; }
    void SetIntermediateResultReceivers(IntermediateResultReceiverVector* receivers) { m_receivers = receivers; }
    ParameterNodeBase* GetRootNode() const { return m_root; }
    void SetRootNode(ParameterNodeBase* root) { m_root = root; }
    std::map<IntermediateResultUnitType, std::vector<ParameterNodeBase*>>& GetNodesMap() { return m_nodesByStage; }
    std::vector<ParameterNodeBase*>& GetNodesFromMap(IntermediateResultUnitType stage) { return m_nodesByStage[stage]; }
    std::vector<ParamNodeGroup>& GetBinNodeGroups() { return m_binNodeGroups; }
    std::vector<VTRef<ParamNodeRelation>>& GetEnhanceNodesRelation() { return m_enhanceRelations; }
    const std::map<std::string, VTRef<ParameterNodeBase>>& GetNodeMap() const { return m_nodeMap; }

    static const char* GetSectionName(SectionType section);

private:
    void insertForRemoval(ParameterNodeBase* node);

    std::map<IntermediateResultUnitType, std::vector<ParameterNodeBase*>> m_nodesByStage;
    std::vector<ParamNodeGroup> m_binNodeGroups;
    std::vector<VTRef<ParamNodeRelation>> m_enhanceRelations;
    ParameterNodeBase* m_root = nullptr;
    std::map<std::string, VTRef<ParameterNodeBase>> m_nodeMap;  // by section UUID
    std::string m_treeName;
    std::uint32_t m_treeNameHash = 0;
    std::vector<IntermediateResultUnitType> m_stageOrder;
    // The nodes stage by stage in m_stageOrder, each stage's in section UUID
    // order: the order RemoveData asks them in, kept so that it walks no maps.
    std::vector<ParameterNodeBase*> m_removalOrder;
    std::string m_targetDefName;
    std::string m_taskName;
    std::string m_sectionName;
    IntermediateResultReceiverVector* m_receivers = nullptr;
    intermediate_results::IntermediateResultExtraInfo m_extraInfo;
    SectionType m_sectionType;
};

// Hands a freshly created node to tree; the node when accepted, else null
// (the tree's refusal drops the only reference).
template <typename Node>
Node* PushNewNode(VTParameterTree* tree, Node* node)
{
    VTRef<ParameterNodeBase> held(node);
    return tree->PushBackNode(held) ? node : nullptr;
}

}  // namespace veltrosan
