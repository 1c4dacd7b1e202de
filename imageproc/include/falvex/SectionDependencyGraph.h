#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "falvex/DataUnitSourceType.h"
#include "falvex/SectionGraphLink.h"
#include "falvex/SectionNode.h"

namespace veltrosan {

class SourceImagePhaseCache;

// The sections of every task of one source image, linked into one graph, with
// the per-section, per-region cache of data units later sections reuse.
class VT_API SectionDependencyGraph : public SectionGraphLink {
public:
    SectionDependencyGraph() = default;
    ~SectionDependencyGraph() override;
    SectionDependencyGraph(const SectionDependencyGraph&) = delete;
    SectionDependencyGraph& operator=(const SectionDependencyGraph&) = delete;

    // Building, on the loading thread before the image is shared.
    void SetOwner(SourceImagePhaseCache* owner) { m_owner = owner; }
    void addVertex(VTRef<SectionNode> section);
    void addEdge(VTRef<SectionNode> parent, VTRef<SectionNode> child);
    // Keeps only parameter ids held by two or more data nodes and records, per
    // section, the upward paths on which such an id occurs more than once.
    void FinishSharedDataNodes();
    static void getAllInPaths(std::vector<SectionPath>& paths, SectionPath current, VTRef<SectionNode> section);

    void AddProcessingRegion(const std::string& sectionId, VTRegionObject* region) override;
    void AddProcessingRegion(const std::string& sectionId, VTRef<VTRegionObject> region)
    {
        AddProcessingRegion(sectionId, region.get());
    }
    void RemoveProcessingRegion(const std::string& sectionId, VTRef<VTRegionObject> region);
    void SetCompletedInput(const std::string& sectionId, bool value) override;
    bool GetIsFinished(const std::string& sectionId);
    // The unit cached for the region and data id in node's section, or one the
    // node creates. The node creates it without the graph's lock held, so a
    // creation may itself ask this graph for other data.
    VTRef<DW_Base> GetData(ParameterNodeBase* node, const std::string& regionHashId, const std::string& dataId,
                           VTRegionObject* region, void* context, DataUnitSourceType& source);
    void ClearSection(const std::string& sectionId);
    void ClearSection(const std::string& sectionId, VTRef<VTRegionObject> region);

    DW_Base* FindDataInCache(const std::string& dataId) const;
    std::string LogCacheDataInfo(const std::string& sectionId, const std::string& dataId) const;
    void RemoveParameterTreeDataBySourceID(const std::string& sourceHashId) override;
    SectionNode* GetSection(const std::string& sectionId) const;
    const std::map<std::string, std::set<ParameterNodeBase*>>& GetSharedDataNodes() const { return m_sharedNodes; }

    static void SetLogCacheDataID(const char* dataId);

private:
    SectionNode* Find(const std::string& sectionId) const;
    void CacheData(ParameterNodeBase* node, const std::string& regionHashId, VTRef<DW_Base> unit);
    void LogLine(const char* what, const std::string& sectionId, const std::string& suffix = std::string()) const;

    std::map<std::string, VTRef<SectionNode>> m_sections;
    std::map<std::string, std::set<ParameterNodeBase*>> m_sharedNodes;
    SourceImagePhaseCache* m_owner = nullptr;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
