#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "falvex/DataUnitSourceType.h"
#include "falvex/SectionGraphLink.h"
#include "falvex/SectionNode.h"

namespace veltrosan {

class SourceImagePhaseCache;
class VTTargetROIDef;

// The sections of every task of one source image, linked into one graph, with
// the per-section, per-region cache of data units later sections reuse.
class VT_API SectionDependencyGraph : public SectionGraphLink {
public:
    SectionDependencyGraph() = default;
    ~SectionDependencyGraph() override;
    SectionDependencyGraph(const SectionDependencyGraph&) = delete;
    SectionDependencyGraph& operator=(const SectionDependencyGraph&) = delete;

    // A new graph built for the image of cache; the builder every definition
    // graph installs.
    static VTRef<SectionGraphLink> CreateForImage(VTTargetROIDef* beginNode, SourceImagePhaseCache* cache);

    // Building, on the loading thread before the image is shared.
    // Links the sections of every task of every definition reachable from
    // beginNode, each definition once, parents before children; false for a
    // null argument. Phase caches the owner already has are kept.
    bool BuildGraph(VTTargetROIDef* beginNode, SourceImagePhaseCache* cache);
    void SetOwner(SourceImagePhaseCache* owner) { m_owner = owner; }
    // The definition's phase cache, task phases and section chains (once).
    void addVertex(VTTargetROIDef* definition);
    void addVertex(VTRef<SectionNode> section);
    // Parent phase below child's, and the last section of each parent task
    // before the first section of each child task.
    void addEdge(VTTargetROIDef* parent, VTTargetROIDef* child);
    void addEdge(VTRef<SectionNode> parent, VTRef<SectionNode> child);
    // Keeps only parameter ids held by two or more data nodes and marks the
    // sections with an upward path on which such an id occurs more than once.
    void FinishSharedDataNodes();
    // Every upward path from section, each starting with it. Exponential on
    // diamond-shaped graphs: for inspection of small graphs only.
    static void getAllInPaths(std::vector<SectionPath>& paths, SectionPath current, VTRef<SectionNode> section);
    // The number of references a unit of parameterId cached in section gets:
    // the distinct upward paths on which the id occurs more than once, each
    // cut before its first finished section (1 without such paths).
    std::size_t CountReferences(SectionNode* section, const std::string& parameterId) const;
    // The section chain of each task of the definition, in task-name order.
    const std::vector<std::vector<VTRef<SectionNode>>>* GetTaskChains(const std::string& definitionName) const;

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
    // creation may itself ask this graph for other data; a thread asking for
    // a datum another thread is creating waits for that unit, so each datum
    // is created once. The two ids stay as they are until it returns.
    VTRef<DW_Base> GetData(ParameterNodeBase* node, const std::string& regionHashId, const std::string& dataId,
                           VTRegionObject* region, void* context, DataUnitSourceType& source);
    void ClearSection(const std::string& sectionId);
    void ClearSection(const std::string& sectionId, VTRef<VTRegionObject> region);
    // ClearSection of the region, then RemoveProcessingRegion of it, as one
    // step under the graph's lock.
    void ClearAndRemoveRegion(const std::string& sectionId, const VTRef<VTRegionObject>& region);

    DW_Base* FindDataInCache(const std::string& dataId) const;
    std::string LogCacheDataInfo(const std::string& sectionId, const std::string& dataId) const;
    void RemoveParameterTreeDataBySourceID(const std::string& sourceHashId) override;
    SectionNode* GetSection(const std::string& sectionId) const;
    const std::map<std::string, std::set<ParameterNodeBase*>>& GetSharedDataNodes() const { return m_sharedNodes; }

    static void SetLogCacheDataID(const char* dataId);

private:
    using InFlightKey = std::pair<std::string_view, std::string_view>;
    using InFlightList = std::vector<std::pair<InFlightKey, std::thread::id>>;
    // The entry of key in m_inFlight, or its end; under m_lock.
    InFlightList::iterator findInFlight(const InFlightKey& key);
    SectionNode* Find(const std::string& sectionId) const;
    // The sections holding nodes of parameterId, worked out once while the
    // graph's sections stay as they are.
    const std::set<SectionNode*>& HoldersOf(const std::string& parameterId,
                                            const std::set<ParameterNodeBase*>& nodes);
    void CacheData(ParameterNodeBase* node, const std::string& regionHashId, VTRef<DW_Base> unit);
    // The two steps of ClearAndRemoveRegion, under m_lock, for a found
    // section; logging: whether their lines are written (the level is read
    // once for both steps).
    void clearRegion(SectionNode& section, const std::string& sectionId, VTRegionObject& region, bool logging);
    void removeRegion(SectionNode& section, const std::string& sectionId, const VTRef<VTRegionObject>& region,
                      bool logging);
    void LogLine(const char* what, const std::string& sectionId, const std::string& suffix = std::string()) const;
    // LogLine's text and write, apart from its level test so that the test
    // alone needs no frame for them.
    [[gnu::noinline]] void WriteLogLine(const char* what, const std::string& sectionId,
                                        const std::string& suffix) const;

    std::map<std::string, VTRef<SectionNode>> m_sections;
    std::map<std::string, std::vector<std::vector<VTRef<SectionNode>>>> m_taskChains;
    std::map<std::string, std::set<ParameterNodeBase*>> m_sharedNodes;
    std::map<std::string, std::set<SectionNode*>> m_holders;  // HoldersOf's, under m_lock
    // Find's last hit, by its key in m_sections: a section's workers ask for
    // that section many times a region. Under m_lock, like Find.
    mutable const std::pair<const std::string, VTRef<SectionNode>>* m_lastFound = nullptr;
    SourceImagePhaseCache* m_owner = nullptr;
    // Data being created, by region hash id and data id, with the creating
    // thread. The keys view the ids of the creating call, which takes its
    // entry out before it returns. Few at a time (one chain of nested
    // creations a thread): a kept list searched in turn, which allocates
    // nothing once grown, where a map allocated for every datum.
    InFlightList m_inFlight;
    std::condition_variable m_created;
    int m_waiting = 0;  // threads waiting on m_created, under m_lock
    // CacheData's calls, under m_lock: a creation during which none came
    // has no datum cached meanwhile to look for.
    std::size_t m_cacheCalls = 0;
    mutable std::mutex m_lock;
};

}  // namespace veltrosan
