#include "falvex/SectionDependencyGraph.h"

#include <algorithm>

#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

std::mutex g_logDataIdLock;
std::string g_logDataId = "todo";

std::string LoggedDataId()
{
    std::lock_guard<std::mutex> guard(g_logDataIdLock);
    return g_logDataId;
}

bool SamePath(const SectionPath& a, const SectionPath& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const VTRef<SectionNode>& x, const VTRef<SectionNode>& y) {
                                                  return x.get() == y.get();
                                              });
}

}  // namespace

void SectionDependencyGraph::SetLogCacheDataID(const char* dataId)
{
    std::lock_guard<std::mutex> guard(g_logDataIdLock);
    g_logDataId = dataId ? dataId : "";
}

SectionDependencyGraph::~SectionDependencyGraph()
{
    // Parents and children hold each other: break the cycles first.
    for (auto& section : m_sections)
        section.second->ClearParentsAndChildren();
}

void SectionDependencyGraph::addVertex(VTRef<SectionNode> section)
{
    if (!section)
        return;
    m_sections[section->GetSectionID()] = section;
    if (VTParameterTree* tree = section->GetTree()) {
        for (const auto& node : tree->GetNodeMap())
            m_sharedNodes[node.first].insert(node.second.get());
    }
}

void SectionDependencyGraph::addEdge(VTRef<SectionNode> parent, VTRef<SectionNode> child)
{
    if (!parent || !child || !Find(parent->GetSectionID()) || !Find(child->GetSectionID()))
        return;
    parent->AddChild(child);
    child->AddParent(parent);
}

void SectionDependencyGraph::getAllInPaths(std::vector<SectionPath>& paths, SectionPath current,
                                           VTRef<SectionNode> section)
{
    current.push_back(section);
    if (section->GetParents().empty()) {
        paths.push_back(current);
        return;
    }
    for (const auto& parent : section->GetParents())
        getAllInPaths(paths, current, parent);
}

void SectionDependencyGraph::FinishSharedDataNodes()
{
    for (auto it = m_sharedNodes.begin(); it != m_sharedNodes.end();)
        it = it->second.size() < 2 ? m_sharedNodes.erase(it) : std::next(it);
    for (const auto& shared : m_sharedNodes) {
        std::set<SectionNode*> holders;
        for (ParameterNodeBase* node : shared.second) {
            if (SectionNode* section = node->GetTree() ? Find(node->GetTree()->GetTreeName()) : nullptr)
                holders.insert(section);
        }
        for (ParameterNodeBase* node : shared.second) {
            auto found = m_sections.find(node->GetTree() ? node->GetTree()->GetTreeName() : std::string());
            if (found == m_sections.end())
                continue;
            std::vector<SectionPath> paths;
            getAllInPaths(paths, SectionPath(), found->second);
            for (const SectionPath& path : paths) {
                const auto inPath = std::count_if(path.begin(), path.end(), [&](const VTRef<SectionNode>& s) {
                    return holders.count(s.get()) != 0;
                });
                if (inPath > 1)
                    found->second->AddInPath(shared.first, path);
            }
        }
    }
}

SectionNode* SectionDependencyGraph::Find(const std::string& sectionId) const
{
    auto it = m_sections.find(sectionId);
    return it == m_sections.end() ? nullptr : it->second.get();
}

SectionNode* SectionDependencyGraph::GetSection(const std::string& sectionId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(sectionId);
}

void SectionDependencyGraph::LogLine(const char* what, const std::string& sectionId, const std::string& suffix) const
{
    if (AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "DataReferenceCountInfo %s: %s%s", what,
                                       LogCacheDataInfo(sectionId, LoggedDataId()).c_str(), suffix.c_str());
}

void SectionDependencyGraph::AddProcessingRegion(const std::string& sectionId, VTRegionObject* region)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (section && region)
        section->AddProcessingRegion(VTRef<VTRegionObject>(region));
}

void SectionDependencyGraph::RemoveProcessingRegion(const std::string& sectionId, VTRef<VTRegionObject> region)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (!section || !region)
        return;
    const std::string suffix = "[Region(" + region->GetRegionHashId() + "):" + region->GetRegionQuad().toString() + "]";
    LogLine("Before RemoveRegion", sectionId, suffix);
    if (section->RemoveProcessingRegion(region))
        section->ReleaseRegionData(region->GetRegionHashId());
    section->tryClear();
    LogLine("After RemoveRegion", sectionId, suffix);
}

void SectionDependencyGraph::SetCompletedInput(const std::string& sectionId, bool value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (!section)
        return;
    LogLine("Before SetIsCompletedInput", sectionId);
    section->SetIsCompletedInput(value);
    LogLine("After SetIsCompletedInput", sectionId);
}

bool SectionDependencyGraph::GetIsFinished(const std::string& sectionId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    return section && *section->GetIsFinished();
}

VTRef<DW_Base> SectionDependencyGraph::GetData(ParameterNodeBase* node, const std::string& regionHashId,
                                               const std::string& dataId, VTRegionObject* region, void* context,
                                               DataUnitSourceType& source)
{
    if (!node || !node->GetTree())
        return VTRef<DW_Base>();
    const std::string sectionId = node->GetTree()->GetTreeName();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        SectionNode* section = Find(sectionId);
        if (!section)
            return VTRef<DW_Base>();
        if (VTRef<DW_Base> cached = section->GetData(regionHashId, dataId)) {
            source = DUST_SECTION_CACHE;
            return cached;
        }
    }
    // Created without our lock: the node's creation may look up other data of
    // this image, and other threads keep using the cache meanwhile.
    VTRef<DW_Base> unit = node->CalcData(dataId, region, context);
    if (!unit)
        return VTRef<DW_Base>();
    unit->TransToCIntermediateResultUnitPtr();
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (section) {
        // Another thread may have cached the same datum while we created ours: share theirs.
        if (VTRef<DW_Base> cached = section->GetData(regionHashId, dataId)) {
            source = DUST_SECTION_CACHE;
            return cached;
        }
    }
    CacheData(node, regionHashId, unit);
    source = DUST_CREATED;
    return unit;
}

void SectionDependencyGraph::CacheData(ParameterNodeBase* node, const std::string& regionHashId, VTRef<DW_Base> unit)
{
    auto shared = m_sharedNodes.find(node->GetSectionUUID());
    if (shared == m_sharedNodes.end() || !unit)
        return;
    const std::string dataId = unit->GetDataHashID();
    for (ParameterNodeBase* holder : shared->second) {
        SectionNode* section = holder->GetTree() ? Find(holder->GetTree()->GetTreeName()) : nullptr;
        if (!section || *section->GetIsFinished())
            continue;
        int n = 1;
        if (const std::vector<SectionPath>* paths = section->GetParaIdInPath(shared->first)) {
            std::vector<SectionPath> counted;
            for (const SectionPath& path : *paths) {
                SectionPath prefix;
                for (const auto& step : path) {
                    if (*step->GetIsFinished())
                        break;
                    prefix.push_back(step);
                }
                if (prefix.empty())
                    continue;
                if (std::none_of(counted.begin(), counted.end(), [&](const SectionPath& p) { return SamePath(p, prefix); }))
                    counted.push_back(prefix);
            }
            n = static_cast<int>(counted.size());
        }
        if (n >= 1)
            section->AddData(regionHashId, dataId, n, unit);
    }
}

void SectionDependencyGraph::ClearSection(const std::string& sectionId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (!section)
        return;
    LogLine("Before ClearAtSectionBegin", sectionId);
    section->DeleteData();
    LogLine("After ClearAtSectionBegin", sectionId);
}

void SectionDependencyGraph::ClearSection(const std::string& sectionId, VTRef<VTRegionObject> region)
{
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (!section || !region)
        return;
    LogLine("Before ClearAtSectionEnd", sectionId);
    section->DeleteData(region->GetRegionHashId());
    LogLine("After ClearAtSectionEnd", sectionId);
}

DW_Base* SectionDependencyGraph::FindDataInCache(const std::string& dataId) const
{
    for (const auto& section : m_sections) {
        if (DW_Base* unit = section.second->FindDataInCache(dataId))
            return unit;
    }
    return nullptr;
}

std::string SectionDependencyGraph::LogCacheDataInfo(const std::string& sectionId, const std::string& dataId) const
{
    const DW_Base* unit = FindDataInCache(dataId);
    return "[SectionID:" + sectionId + "][DataID:" + dataId + "][ReferenceCount:" +
           std::to_string(unit ? unit->GetReferenceCount() : 0) + "]";
}

void SectionDependencyGraph::RemoveParameterTreeDataBySourceID(const std::string& sourceHashId)
{
    for (auto& section : m_sections) {
        if (VTParameterTree* tree = section.second->GetTree())
            tree->RemoveDataBySourceID(sourceHashId);
    }
}

}  // namespace veltrosan
