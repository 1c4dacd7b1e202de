/*
 * Keeps, for one source image, the graph of its sections and the data they share, so that a datum
 * needed by several sections can be made once and counted for its users. CreateForImage builds the
 * graph from the definition graph, and FinishSharedDataNodes then picks out the ids that several
 * nodes hold. At run time GetData answers from the section's cache, waits for a thread already
 * making the datum, or makes it and passes it to CacheData. Section look-ups, caches and the list
 * of data in the making rely on m_lock then, and helpers such as CacheData expect the caller to
 * hold it.
 */
#include "falvex/SectionDependencyGraph.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "falvex/SourceImagePhaseCache.h"
#include "falvex/TargetROIDefWalk.h"
#include "falvex/VT_CommonTaskObject.h"
#include "graph/section/SectionPathCounter.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTTargetROIDef.h"

namespace veltrosan {

namespace {

// Shared by all graphs of the process. It is taken while m_lock is held when a log line is
// written, so no code holding it may go on to take an m_lock.
std::mutex g_logDataIdLock;
std::string g_logDataId = "todo";

std::string LoggedDataId()
{
    std::lock_guard<std::mutex> guard(g_logDataIdLock);
    return g_logDataId;
}

// Views of the same characters, not merely equal ones.
bool sameViews(std::string_view a, std::string_view b)
{
    return a.data() == b.data() && a.size() == b.size();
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

VTRef<SectionGraphLink> SectionDependencyGraph::CreateForImage(VTTargetROIDef* beginNode, SourceImagePhaseCache* cache)
{
    VTRef<SectionDependencyGraph> graph(new SectionDependencyGraph());
    if (!graph->BuildGraph(beginNode, cache))
        return VTRef<SectionGraphLink>();
    return VTRef<SectionGraphLink>(graph.get());
}

bool SectionDependencyGraph::BuildGraph(VTTargetROIDef* beginNode, SourceImagePhaseCache* cache)
{
    if (!beginNode || !cache)
        return false;
    // Must be set first: addVertex and addEdge on definitions return without doing anything while
    // there is no owner.
    m_owner = cache;
    // Parents before children, each definition once however many paths
    // lead to it: the definition graph is rebuilt here for every image.
    std::map<VTTargetROIDef*, std::size_t> waiting = CountParentLinksBelow(beginNode);
    std::deque<VTTargetROIDef*> ready{beginNode};
    while (!ready.empty()) {
        VTTargetROIDef* definition = ready.front();
        ready.pop_front();
        addVertex(definition);
        for (VTTargetROIDef* child : definition->GetChildDefNodes()) {
            // The child has to be a vertex before the edge is drawn, since addEdge looks up its
            // phase cache and task chains. The later addVertex of the same child finds it done and
            // returns early.
            addVertex(child);
            addEdge(definition, child);
            // A child is queued when its last parent link has been taken. With parents a and b it
            // starts at 2, drops to 1 after a and is queued at 0 after b.
            if (--waiting[child] == 0)
                ready.push_back(child);
        }
    }
    // Runs once the graph is whole: an id seen in one node so far could still turn up in a later
    // section, and the paths between holders need all edges.
    FinishSharedDataNodes();
    return true;
}

// Gives a definition its phase cache and, for each task with a tree group, a chain of sections in
// tree order. Calling it again for the same name changes nothing, because the entry in
// m_taskChains marks the name as done, even with no sections in it.
void SectionDependencyGraph::addVertex(VTTargetROIDef* definition)
{
    if (!definition || !m_owner)
        return;
    const std::string& name = definition->GetTargetDefName();
    auto& phases = m_owner->GetDefinitionPhases();
    VTRef<TargetROIDefPhaseCache>& phase = phases[name];
    if (!phase)
        phase = MakeRef<TargetROIDefPhaseCache>();
    if (m_taskChains.count(name) != 0)
        return;
    std::vector<std::vector<VTRef<SectionNode>>>& chains = m_taskChains[name];
    for (auto& entry : definition->GetTargetDefSetting()->taskSettings) {
        VTTargetTaskSetting* task = entry.second.get();
        // A task whose object is of another type or has no tree group gets neither sections nor a
        // TaskPhaseCache.
        auto* object = task ? dynamic_cast<VT_CommonTaskObject*>(task->GetTaskObject()) : nullptr;
        VTParameterTreeGroup* group = object ? object->GetTreeGroup() : nullptr;
        if (!group)
            continue;
        std::vector<VTRef<SectionNode>> chain;
        std::vector<std::string> ids;
        for (const VTRef<VTParameterTree>& tree : group->GetSectionTrees()) {
            if (!tree)
                continue;
            VTRef<SectionNode> section(new SectionNode(tree->GetTreeName(), tree));
            addVertex(section);
            if (!chain.empty()) {
                chain.back()->SetNextNodeInSameTask(section);
                addEdge(chain.back(), section);
            }
            chain.push_back(section);
            ids.push_back(section->GetSectionID());
        }
        phase->GetTaskPhases()[entry.first] = MakeRef<TaskPhaseCache>(ids);
        // Empty chains stay out, so that addEdge may take front() and back() of each chain
        // unchecked. The TaskPhaseCache is still made, with no ids.
        if (!chain.empty())
            chains.push_back(chain);
    }
}

// Links two definitions on both levels: their phase caches, and the last section of each parent
// task with the first section of each child task. Two parent tasks and three child tasks give 2 *
// 3 = 6 section edges.
void SectionDependencyGraph::addEdge(VTTargetROIDef* parent, VTTargetROIDef* child)
{
    if (!parent || !child || !m_owner)
        return;
    TargetROIDefPhaseCache* parentPhase = m_owner->GetDefinitionPhase(parent->GetTargetDefName());
    TargetROIDefPhaseCache* childPhase = m_owner->GetDefinitionPhase(child->GetTargetDefName());
    if (parentPhase && childPhase) {
        std::vector<TargetROIDefPhaseCache*>& parents = childPhase->GetParents();
        if (std::find(parents.begin(), parents.end(), parentPhase) == parents.end())
            parents.push_back(parentPhase);
    }
    auto parentChains = m_taskChains.find(parent->GetTargetDefName());
    auto childChains = m_taskChains.find(child->GetTargetDefName());
    if (parentChains == m_taskChains.end() || childChains == m_taskChains.end())
        return;
    for (const auto& from : parentChains->second) {
        for (const auto& to : childChains->second)
            addEdge(from.back(), to.front());
    }
}

const std::vector<std::vector<VTRef<SectionNode>>>* SectionDependencyGraph::GetTaskChains(
    const std::string& definitionName) const
{
    auto it = m_taskChains.find(definitionName);
    return it == m_taskChains.end() ? nullptr : &it->second;
}

void SectionDependencyGraph::addVertex(VTRef<SectionNode> section)
{
    if (!section)
        return;
    // Both remembered results are derived from m_sections and would be out of date after it
    // changes.
    m_holders.clear();
    m_lastFound = nullptr;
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

// Goes up through the parents and adds one path for each way to a section without parents. current
// is passed by value so that the branches do not mix. The work grows with the number of paths: two
// parents under one root already give two.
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
    // An id carried by one node has nobody to share with and is dropped, so CacheData stores
    // nothing for it. erase hands back the next iterator, which keeps the loop valid.
    for (auto it = m_sharedNodes.begin(); it != m_sharedNodes.end();)
        it = it->second.size() < 2 ? m_sharedNodes.erase(it) : std::next(it);
    for (const auto& shared : m_sharedNodes) {
        const std::set<SectionNode*> holders = SectionsHoldingNodes(shared.second, m_sections);
        SectionPathCounter counter(holders);
        for (SectionNode* section : holders) {
            // Marks the id on a section that has another holder above it. CountReferences and
            // CacheData do the costly path count for marked sections only and use 1 for the
            // others.
            if (counter.HasHolderAbove(section))
                section->AddInPath(shared.first);
        }
    }
}

std::size_t SectionDependencyGraph::CountReferences(SectionNode* section, const std::string& parameterId) const
{
    auto shared = m_sharedNodes.find(parameterId);
    if (!section || shared == m_sharedNodes.end() || section->GetParaIdInPath().count(parameterId) == 0)
        return 1;
    const std::set<SectionNode*> holders = SectionsHoldingNodes(shared->second, m_sections);
    return SectionPathCounter(holders).CountPrefixes(section);
}

// The holders are worked out once per id and kept until a section is added. The reference returned
// points into m_holders, so it must not be kept beyond that.
const std::set<SectionNode*>& SectionDependencyGraph::HoldersOf(const std::string& parameterId,
                                                                 const std::set<ParameterNodeBase*>& nodes)
{
    auto it = m_holders.find(parameterId);
    if (it == m_holders.end())
        it = m_holders.emplace(parameterId, SectionsHoldingNodes(nodes, m_sections)).first;
    return it->second;
}

SectionNode* SectionDependencyGraph::Find(const std::string& sectionId) const
{
    // Runs of calls for the same section skip the map search. As the method writes m_lastFound
    // although it is const, even look-ups need m_lock once several threads use the graph.
    if (m_lastFound && m_lastFound->first == sectionId)
        return m_lastFound->second.get();
    auto it = m_sections.find(sectionId);
    if (it == m_sections.end())
        return nullptr;
    m_lastFound = &*it;
    return it->second.get();
}

SectionNode* SectionDependencyGraph::GetSection(const std::string& sectionId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return Find(sectionId);
}

void SectionDependencyGraph::LogLine(const char* what, const std::string& sectionId, const std::string& suffix) const
{
    if (AllowLogging(9, kLogModeText))
        WriteLogLine(what, sectionId, suffix);
}

void SectionDependencyGraph::WriteLogLine(const char* what, const std::string& sectionId,
                                          const std::string& suffix) const
{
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
    if (section && region)
        removeRegion(*section, sectionId, region, AllowLogging(9, kLogModeText));
}

void SectionDependencyGraph::removeRegion(SectionNode& section, const std::string& sectionId,
                                          const VTRef<VTRegionObject>& region, bool logging)
{
    // Built only for the log: the quad's text costs more than the removal.
    const std::string suffix =
        logging ? "[Region(" + region->GetRegionHashId() + "):" + region->GetRegionQuad().toString() + "]"
                : std::string();
    if (logging)
        WriteLogLine("Before RemoveRegion", sectionId, suffix);
    // Region data is released only when the section's removal call returns true, while tryClear
    // gets its chance either way.
    if (section.RemoveProcessingRegion(region))
        section.ReleaseRegionData(region->GetRegionHashId());
    section.tryClear();
    if (logging)
        WriteLogLine("After RemoveRegion", sectionId, suffix);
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

SectionDependencyGraph::InFlightList::iterator SectionDependencyGraph::findInFlight(const InFlightKey& key)
{
    return std::find_if(m_inFlight.begin(), m_inFlight.end(), [&key](const auto& entry) { return entry.first == key; });
}

// Returns the datum and tells through source whether it was cached or made here; on an empty
// result source is left as it was. For one pair of region and data id, one thread creates while
// other threads wait.
VTRef<DW_Base> SectionDependencyGraph::GetData(ParameterNodeBase* node, const std::string& regionHashId,
                                               const std::string& dataId, VTRegionObject* region, void* context,
                                               DataUnitSourceType& source)
{
    if (!node || !node->GetTree())
        return VTRef<DW_Base>();
    const std::string& sectionId = node->GetTree()->GetTreeName();
    const std::thread::id self = std::this_thread::get_id();
    // The key views the caller's strings, so both must stay unchanged until the claim is released.
    const InFlightKey key(regionHashId, dataId);
    bool claimed = true;
    std::unique_lock<std::mutex> guard(m_lock);
    // Sections stay in the graph as long as it lives: the one found here is
    // the one to cache into after the creation.
    SectionNode* section = nullptr;
    for (;;) {
        section = Find(sectionId);
        if (!section)
            return VTRef<DW_Base>();
        // Looked at again after each wake-up, as the creator may have cached the datum. If the
        // creation failed, there is neither datum nor entry, and the first waiter to get the lock
        // becomes the next creator.
        if (VTRef<DW_Base> cached = section->GetData(regionHashId, dataId)) {
            source = DUST_SECTION_CACHE;
            return cached;
        }
        const auto busy = findInFlight(key);
        if (busy == m_inFlight.end())
            break;
        if (busy->second == self) {
            claimed = false;  // a nested request of the creator: the creator's entry stays
            break;
        }
        // Waiting holds only locks of nodes below this datum; its creator
        // needs the locks of nodes above it, so the wait always ends.
        ++m_waiting;
        m_created.wait(guard);
        --m_waiting;
    }
    if (claimed)
        m_inFlight.emplace_back(key, self);
    // Compared after the creation: if the count has not moved, CacheData has not run meanwhile and
    // the second look-up can be spared.
    const std::size_t cacheCallsBefore = m_cacheCalls;
    guard.unlock();

    // Given up however the creation ends, so that waiters never hang. Only
    // its claimer takes an entry out; others come and go meanwhile, so it
    // is searched for again.
    struct Claim {
        SectionDependencyGraph* graph;
        const InFlightKey& key;
        bool held;
        void release()
        {
            // The claimer's entry views the claimer's own strings and is the
            // only entry of its key: the views find it without reading texts.
            auto& inFlight = graph->m_inFlight;
            const auto own = std::find_if(inFlight.begin(), inFlight.end(), [this](const auto& entry) {
                return sameViews(entry.first.first, key.first) && sameViews(entry.first.second, key.second);
            });
            *own = graph->m_inFlight.back();
            // The order of the list has no meaning, so the last entry takes the place of the
            // removed one instead of shifting the rest.
            graph->m_inFlight.pop_back();
            // Almost every datum is made with nobody waiting for it.
            if (graph->m_waiting != 0)
                graph->m_created.notify_all();
            // Keeps the destructor from releasing a second time, when it would also try to lock
            // the mutex this thread already holds.
            held = false;
        }
        ~Claim()
        {
            if (!held)
                return;
            // Reached when the creation throws: this thread does not hold the lock then, so the
            // destructor has to take it itself.
            std::lock_guard<std::mutex> relock(graph->m_lock);
            release();
        }
    } claim{this, key, claimed};

    // Created without our lock: the node's creation may look up other data of
    // this image, and other threads keep using the cache meanwhile.
    VTRef<DW_Base> unit = node->CalcData(dataId, region, context);
    if (unit)
        unit->TransToCIntermediateResultUnitPtr();
    guard.lock();
    // Waiters are woken before the datum is cached, yet they cannot go on until this thread gives
    // up m_lock, and by then CacheData has run.
    if (claim.held)
        claim.release();
    if (!unit)
        return VTRef<DW_Base>();
    // A nested request of this thread may have cached the datum meanwhile: share it.
    if (m_cacheCalls != cacheCallsBefore) {
        if (VTRef<DW_Base> cached = section->GetData(regionHashId, dataId)) {
            source = DUST_SECTION_CACHE;
            return cached;
        }
    }
    CacheData(node, regionHashId, unit);
    source = DUST_CREATED;
    return unit;
}

// Puts the unit into the unfinished sections that hold the parameter id, not just the one that
// asked. The caller holds m_lock.
void SectionDependencyGraph::CacheData(ParameterNodeBase* node, const std::string& regionHashId, VTRef<DW_Base> unit)
{
    ++m_cacheCalls;
    auto shared = m_sharedNodes.find(node->GetSectionUUID());
    if (shared == m_sharedNodes.end() || !unit)
        return;
    const std::string dataId = unit->GetDataHashID();
    // The paths counted between the id's holders are the same for every
    // section the unit goes to: one counter serves them all, made only for
    // a section on whose paths the id occurs twice.
    std::optional<SectionPathCounter> counter;
    for (ParameterNodeBase* holder : shared->second) {
        SectionNode* section = holder->GetTree() ? Find(holder->GetTree()->GetTreeName()) : nullptr;
        if (!section || *section->GetIsFinished())
            continue;
        // As CountReferences counts them.
        std::size_t n = 1;
        if (section->GetParaIdInPath().count(shared->first) != 0) {
            if (!counter)
                counter.emplace(HoldersOf(shared->first, shared->second));
            n = counter->CountPrefixes(section);
        }
        if (n >= 1)
            section->AddData(regionHashId, dataId, static_cast<int>(n), unit);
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
    if (section && region)
        clearRegion(*section, sectionId, *region, AllowLogging(9, kLogModeText));
}

void SectionDependencyGraph::ClearAndRemoveRegion(const std::string& sectionId, const VTRef<VTRegionObject>& region)
{
    // One lock and one look-up of the section for both steps: a section
    // ending each of its regions does the two back to back.
    std::lock_guard<std::mutex> guard(m_lock);
    SectionNode* section = Find(sectionId);
    if (!section || !region)
        return;
    const bool logging = AllowLogging(9, kLogModeText);
    // Data first, region second: removeRegion ends in tryClear, which thus runs after DeleteData
    // has been called for the region.
    clearRegion(*section, sectionId, *region, logging);
    removeRegion(*section, sectionId, region, logging);
}

void SectionDependencyGraph::clearRegion(SectionNode& section, const std::string& sectionId, VTRegionObject& region,
                                         bool logging)
{
    if (logging)
        WriteLogLine("Before ClearAtSectionEnd", sectionId, std::string());
    section.DeleteData(region.GetRegionHashId());
    if (logging)
        WriteLogLine("After ClearAtSectionEnd", sectionId, std::string());
}

DW_Base* SectionDependencyGraph::FindDataInCache(const std::string& dataId) const
{
    // Searches the sections in turn and returns the first hit as a bare pointer without a
    // reference, so it is good only while m_lock keeps the caches from changing.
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
    // The trees come from the task's tree group and are not made anew for each image, so the data
    // to remove has to be named by its source id.
    for (auto& section : m_sections) {
        if (VTParameterTree* tree = section.second->GetTree())
            tree->RemoveDataBySourceID(sourceHashId);
    }
}

}  // namespace veltrosan
