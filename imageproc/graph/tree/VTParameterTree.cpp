/*
 * Holds the parameter nodes of one section and indexes them by section id, by stage and in the
 * order used for removing region data. PushBackNode fills all of these together, so they stay in
 * step only if nodes enter through it. The tree takes no lock of its own; nodes must not be added
 * while another thread searches it or removes data.
 */
#include "falvex/VTParameterTree.h"

#include <algorithm>
#include <utility>

#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

const char* VTParameterTree::GetSectionName(SectionType section)
{
    static const char* const names[] = {"ST_NULL",
                                        "REGION_PREDETECTION",
                                        "BARCODE_LOCALIZATION",
                                        "BARCODE_DECODING",
                                        "TEXT_LINE_LOCALIZATION",
                                        "TEXT_LINE_RECOGNITION",
                                        "DOCUMENT_DETECTION",
                                        "DOCUMENT_NORMALIZATION"};
    const int index = static_cast<int>(section);
    // The names are indexed by the enum's value, so their order must follow it. Values outside 0
    // to 7, such as -1 or 8, give "ST_NULL".
    return index >= 0 && index < 8 ? names[index] : names[0];
}

VTParameterTree::VTParameterTree(const std::string& targetDefName, const std::string& taskName, SectionType section)
    : m_targetDefName(targetDefName), m_taskName(taskName), m_sectionName(GetSectionName(section)),
      m_sectionType(section)
{
    // Target "a" and task "b" for barcode decoding give "[a][b][BARCODE_DECODING]". The hash below
    // is taken from this text, so it has to be complete first.
    m_treeName = "[" + m_targetDefName + "][" + m_taskName + "][" + m_sectionName + "]";
    m_treeNameHash =
        VTHashAlgorithm::RunBKDRHash(0, m_treeName.data(), static_cast<unsigned>(m_treeName.size()));
    // These pointers borrow the tree's own strings, which must stay unchanged for as long as the
    // extra info is in use.
    m_extraInfo.targetROIDefName = m_targetDefName.c_str();
    m_extraInfo.taskName = m_taskName.c_str();
    m_extraInfo.isSectionLevelResult = false;
    m_extraInfo.sectionType = static_cast<int>(section);
}

VTParameterTree::~VTParameterTree() = default;

bool VTParameterTree::PushBackNode(VTRef<ParameterNodeBase> node)
{
    // The section id is the map key, so it has to be filled in before the node is added.
    if (!node || node->GetSectionUUID().empty())
        return false;
    // The reference is moved into the map below, so the rest of the method works through this
    // plain pointer.
    ParameterNodeBase* raw = node.get();
    // One search: a node whose id the tree holds already is refused untouched.
    if (!m_nodeMap.try_emplace(raw->GetSectionUUID(), std::move(node)).second)
        return false;
    const IntermediateResultUnitType stage = raw->GetNodeStageType();
    m_nodesByStage[stage].push_back(raw);
    if (std::find(m_stageOrder.begin(), m_stageOrder.end(), stage) == m_stageOrder.end())
        m_stageOrder.push_back(stage);
    insertForRemoval(raw);
    // Only now that the tree holds the node may its parent point at it.
    if (raw->GetParentNode())
        raw->GetParentNode()->AddChildNode(raw);
    return true;
}

void VTParameterTree::insertForRemoval(ParameterNodeBase* node)
{
    // A new stage comes last in m_stageOrder, so its block starts at the end.
    const IntermediateResultUnitType stage = node->GetNodeStageType();
    auto place = std::find_if(m_removalOrder.begin(), m_removalOrder.end(),
                              [stage](ParameterNodeBase* held) { return held->GetNodeStageType() == stage; });
    // Within a stage's block nodes are sorted by section id. Adding A1, B1 and then A0, with the
    // letter as stage, gives A0, A1, B1.
    while (place != m_removalOrder.end() && (*place)->GetNodeStageType() == stage &&
           (*place)->GetSectionUUID() < node->GetSectionUUID())
        ++place;
    m_removalOrder.insert(place, node);
}

void VTParameterTree::RemoveData(const std::string& regionHashId)
{
    if (regionHashId.empty())
        return;
    // Stages are visited in the order they were first added, whatever order their later nodes came
    // in.
    for (ParameterNodeBase* node : m_removalOrder)
        node->RemoveData(regionHashId);
}

void VTParameterTree::RemoveDataBySourceID(const std::string& sourceHashId)
{
    // This walk follows the map, not the removal order. An empty source id is turned away by each
    // node.
    for (auto& entry : m_nodeMap)
        entry.second->RemoveDataBySourceID(sourceHashId);
}

VTRef<ParameterNodeBase> VTParameterTree::FindTreeNodeFromMapByID(const std::string& sectionUUID) const
{
    auto it = m_nodeMap.find(sectionUUID);
    return it == m_nodeMap.end() ? VTRef<ParameterNodeBase>() : it->second;
}

ParameterNodeBase* VTParameterTree::GetNodeByHashIdAndStageType(const std::string& sectionUUID,
                                                                IntermediateResultUnitType stage) const
{
    auto it = m_nodeMap.find(sectionUUID);
    // Null covers both an unknown id and a node of another stage. The pointer returned otherwise
    // is not a counted reference, so the caller must not delete it.
    if (it == m_nodeMap.end() || it->second->GetNodeStageType() != stage)
        return nullptr;
    return it->second.get();
}

}  // namespace veltrosan
