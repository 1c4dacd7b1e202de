#include "falvex/SectionNode.h"

#include <algorithm>

namespace veltrosan {

namespace {

bool HasId(const std::vector<VTRef<SectionNode>>& nodes, const std::string& id)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const VTRef<SectionNode>& n) { return n->GetSectionID() == id; });
}

}  // namespace

const std::size_t SectionNode::kMaxPathCount = 1u << 20;

SectionNode::SectionNode(const std::string& sectionId, VTRef<VTParameterTree> tree)
    : m_sectionId(sectionId), m_tree(std::move(tree))
{
}

SectionNode::~SectionNode() = default;

void SectionNode::AddParent(VTRef<SectionNode> parent)
{
    if (parent && !HasId(m_parents, parent->GetSectionID()))
        m_parents.push_back(std::move(parent));
}

void SectionNode::AddChild(VTRef<SectionNode> child)
{
    if (child && !HasId(m_children, child->GetSectionID()))
        m_children.push_back(std::move(child));
}

void SectionNode::ClearParentsAndChildren()
{
    m_parents.clear();
    m_children.clear();
    m_inPaths.clear();
    m_next.reset();
}

void SectionNode::AddData(const std::string& regionHashId, const std::string& dataId, int n, VTRef<DW_Base> unit)
{
    m_dataCache[regionHashId][dataId] = std::vector<VTRef<DW_Base>>(static_cast<size_t>(std::max(n, 0)), unit);
}

VTRef<DW_Base> SectionNode::GetData(const std::string& regionHashId, const std::string& dataId) const
{
    auto region = m_dataCache.find(regionHashId);
    if (region == m_dataCache.end())
        return VTRef<DW_Base>();
    auto data = region->second.find(dataId);
    if (data == region->second.end() || data->second.empty())
        return VTRef<DW_Base>();
    return data->second.back();
}

std::size_t SectionNode::GetDataCount(const std::string& regionHashId, const std::string& dataId) const
{
    auto region = m_dataCache.find(regionHashId);
    if (region == m_dataCache.end())
        return 0;
    auto data = region->second.find(dataId);
    return data == region->second.end() ? 0 : data->second.size();
}

void SectionNode::DeleteData()
{
    if (!m_completedInput)
        return;
    std::set<std::string> inProcess;
    for (const auto& region : m_processingRegions)
        inProcess.insert(region->GetRegionHashId());
    for (auto it = m_dataCache.begin(); it != m_dataCache.end();)
        it = inProcess.count(it->first) ? std::next(it) : m_dataCache.erase(it);
}

void SectionNode::DeleteData(const std::string& regionHashId)
{
    // Only later sections lose references: a last section has nothing to
    // walk, and its own data stay.
    if (m_children.empty())
        return;
    auto region = m_dataCache.find(regionHashId);
    if (region == m_dataCache.end())
        return;
    std::vector<std::string> ids;
    for (const auto& data : region->second)
        ids.push_back(data.first);

    // Every later section loses one reference per path from here, as a walk
    // down every path would take them; the paths are counted in topological
    // order instead, so shared descendants cost one visit.
    std::vector<SectionNode*> postOrder;
    std::set<SectionNode*> seen{this};
    std::vector<std::pair<SectionNode*, std::size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        SectionNode* node = stack.back().first;
        const std::size_t next = stack.back().second++;
        if (next < node->m_children.size()) {
            SectionNode* child = node->m_children[next].get();
            if (seen.insert(child).second)
                stack.emplace_back(child, 0);
        } else {
            postOrder.push_back(node);
            stack.pop_back();
        }
    }
    std::map<SectionNode*, std::size_t> paths{{this, 1}};
    for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it) {
        const std::size_t here = paths[*it];
        for (auto& child : (*it)->m_children) {
            std::size_t& count = paths[child.get()];
            count = std::min(kMaxPathCount, count + here);
        }
        if (*it != this)
            (*it)->deleteChildrenData(regionHashId, ids, here);
    }
}

void SectionNode::deleteChildrenData(const std::string& regionHashId, const std::vector<std::string>& dataIds,
                                     std::size_t times)
{
    auto region = m_dataCache.find(regionHashId);
    if (region == m_dataCache.end())
        return;
    for (const std::string& id : dataIds) {
        auto data = region->second.find(id);
        if (data == region->second.end())
            continue;
        const std::size_t drop = std::min(times, data->second.size());
        data->second.resize(data->second.size() - drop);
        if (data->second.empty())
            region->second.erase(data);
    }
}

DW_Base* SectionNode::FindDataInCache(const std::string& dataId) const
{
    for (const auto& region : m_dataCache) {
        auto data = region.second.find(dataId);
        if (data != region.second.end() && !data->second.empty())
            return data->second.front().get();
    }
    return nullptr;
}

bool SectionNode::RemoveProcessingRegion(const VTRef<VTRegionObject>& region)
{
    return m_processingRegions.erase(region) != 0;
}

void SectionNode::ReleaseRegionData(const std::string& regionHashId)
{
    auto region = m_dataCache.find(regionHashId);
    if (region == m_dataCache.end())
        return;
    for (auto it = region->second.begin(); it != region->second.end();) {
        if (!it->second.empty())
            it->second.pop_back();
        it = it->second.empty() ? region->second.erase(it) : std::next(it);
    }
}

void SectionNode::SetIsCompletedInput(bool value)
{
    m_completedInput = value;
    tryClear();
}

void SectionNode::SetIsFinished(bool value)
{
    m_finished = value;
    if (value && m_next)
        m_next->SetIsCompletedInput(true);
}

void SectionNode::tryClear()
{
    if (!m_completedInput || !m_processingRegions.empty() || m_finished)
        return;
    ClearCache();
    SetIsFinished(true);
}

void SectionNode::ClearCache()
{
    m_dataCache.clear();
    m_processingRegions.clear();
}

}  // namespace veltrosan
