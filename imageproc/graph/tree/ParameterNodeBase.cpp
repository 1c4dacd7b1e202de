/*
 * Keeps a store of finished data units for one parameter node, sorted by region hash id, and fills
 * it on request. GetDataBase looks in the store first, then asks the section graph of the source
 * image, and stores a unit only when its stage fits and its required data are available. A mutex
 * guards the store, and a separate flag lets RemoveData pass an empty store without locking. Data
 * ids join the region's id with the node's section id, so section ids have to be filled before
 * data are requested. DealIntermediateReceivers passes units on to the log and the registered
 * receivers.
 */
#include "falvex/ParameterNodeBase.h"

#include <algorithm>
#include <string>
#include <utility>

#include "falvex/DataProcessHashIds.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SourceImagePhaseCache.h"
#include "falvex/StageTypeName.h"
#include "falvex/VTParameterTree.h"
#include "ostrune/ExactTypeFirstCast.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

namespace {

// Where the entry of regionHashId is, or would go.
template <typename Store>
auto storePlace(Store& store, const std::string& regionHashId)
{
    // This relies on the store staying sorted by id. With "a" and "c" held, asking for "b" gives
    // the place of "c", so callers must compare the id before using the entry.
    return std::lower_bound(store.begin(), store.end(), regionHashId,
                            [](const auto& entry, const std::string& id) { return entry.first < id; });
}

}  // namespace

ParameterNodeBase::ParameterNodeBase(IntermediateResultUnitType stage, VTParameterTree* tree)
    : m_tree(tree),
      m_stage(stage),
      m_stageName(GetStageTypeName(stage)),
      m_dataIdTail('-' + std::to_string(static_cast<int>(stage)))
{
}

ParameterNodeBase::ParameterNodeBase(IntermediateResultUnitType stage, VTParameterTree* tree,
                                     ParameterNodeBase* parent)
    : ParameterNodeBase(stage, tree)
{
    // Only the upward link is set here. The parent learns of this child in
    // VTParameterTree::PushBackNode, once the tree has accepted it.
    m_parent = parent;
}

ParameterNodeBase::~ParameterNodeBase()
{
    for (auto& entry : m_dataStore) {
        if (entry.second)
            entry.second->DeletePreData();
    }
}

void ParameterNodeBase::CommonFillAllHashId()
{
    // A root, or a node without a mode hash, keeps the section id it has.
    if (!m_parent || m_modeHash.empty())
        return;
    // The parent's id is read as it is now, so ids must be filled from the root downwards.
    SetSectionUUID(GenerateJoinedHashId(m_parent->GetSectionUUID(), m_modeHash, '+', static_cast<int>(m_stage)));
}

std::string ParameterNodeBase::CalcDataHashId(VTRegionObject* region)
{
    if (!region)
        return std::string();
    const std::string& regionId = region->GetRegionHashId();
    // An empty result means there is no usable id; GetDataBase then gives up before it reaches the
    // cache.
    if (regionId.empty() || m_sectionUUID.text.empty())
        return std::string();
    return GenerateJoinedHashId(regionId, m_sectionUUID, m_dataIdTail);
}

VTRef<DW_Base> ParameterNodeBase::CalcData(const std::string&, VTRegionObject*, void*)
{
    return VTRef<DW_Base>();
}

void ParameterNodeBase::SetRequiredData(VTRegionObject*, void*, DW_Base* unit)
{
    // Nothing to link: the flag only ever turns on, so nodes setting it at
    // once need no link step.
    if (unit && !unit->IsRequiredDataAvailable())
        unit->SetRequiredDataAvailableFlag(true);
}

ParameterNodeBase* ParameterNodeBase::GetAncestorNode(IntermediateResultUnitType stage) const
{
    // The search starts at the parent, so the node itself is not a match even if its stage is the
    // one asked for. The nearest matching ancestor wins.
    for (ParameterNodeBase* node = m_parent; node; node = node->m_parent) {
        if (node->m_stage == stage)
            return node;
    }
    return nullptr;
}

void ParameterNodeBase::RemoveData(const std::string& regionHashId)
{
    // The flag is read before locking because GetDataBase holds the lock while it calculates: a
    // node with nothing stored need not make the removal wait.
    if (regionHashId.empty() || !m_storeHoldsData.load())
        return;
    std::lock_guard<std::mutex> guard(m_storeLock);
    const auto it = storePlace(m_dataStore, regionHashId);
    if (it == m_dataStore.end() || it->first != regionHashId)
        return;
    if (it->second)
        it->second->DeletePreData();
    m_dataStore.erase(it);
    m_storeHoldsData.store(!m_dataStore.empty());
}

void ParameterNodeBase::RemoveDataBySourceID(const std::string& sourceHashId)
{
    if (sourceHashId.empty())
        return;
    std::lock_guard<std::mutex> guard(m_storeLock);
    // The store is sorted by region, not by source, so every entry has to be checked. erase
    // returns the next entry, which is why only the other branch advances.
    for (auto it = m_dataStore.begin(); it != m_dataStore.end();) {
        if (it->second && it->second->GetSourceHashID() == sourceHashId) {
            it->second->DeletePreData();
            it = m_dataStore.erase(it);
        } else {
            ++it;
        }
    }
    m_storeHoldsData.store(!m_dataStore.empty());
}

VTRef<DW_Base> ParameterNodeBase::GetDataBase(DataUnitSourceType& source, VTRegionObject* region, void* context,
                                              bool calculate)
{
    if (!region)
        return VTRef<DW_Base>();
    // The lock stays held while data are made, so a second request for the same region waits and
    // then finds the stored unit. Code run under it must not come back to this node's store on the
    // same thread, as std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(m_storeLock);
    const std::string& regionId = region->GetRegionHashId();
    // Found or not, the place is the one a new unit goes to: the store is
    // searched once, and no one else changes it while the lock is held.
    const auto place = storePlace(m_dataStore, regionId);
    if (place != m_dataStore.end() && place->first == regionId) {
        source = DUST_NODE_STORE;
        return place->second;
    }
    if (!calculate)
        return VTRef<DW_Base>();
    // The region's id may be worked out again while its data are made: the
    // unit is stored under the id it was asked for (the copy moves into the store).
    std::string key = regionId;
    const std::string dataId = CalcDataHashId(region);
    VTSourceImageObject* sourceImage = region->GetSourceImageObject().get();
    // A timed-out source starts no new work, though units already stored were still returned
    // above.
    if (dataId.empty() || !sourceImage || sourceImage->IsTimeOut())
        return VTRef<DW_Base>();
    VTRef<DW_Base> unit;
    // The call can return true with a null unit, so both are tested. It may also set source for a
    // unit that is refused below; callers must go by the returned unit.
    if (!GetDataUnitFromCache(this, sourceImage, key, dataId, unit, region, context, &source) || !unit)
        return VTRef<DW_Base>();
    if (unit->GetType() != m_stage)
        return VTRef<DW_Base>();
    // Linking comes before storing, so that a stored unit has its required data and the early
    // return above can skip this check.
    SetRequiredData(region, context, unit.get());
    if (!unit->IsRequiredDataAvailable())
        return VTRef<DW_Base>();  // stays in the section cache; a later request retries from there
    m_dataStore.emplace(place, std::move(key), unit);
    m_storeHoldsData.store(true);
    return unit;
}

void ParameterNodeBase::DealIntermediateReceivers(DW_Base* unit, DataUnitSourceType source)
{
    IntermediateResultReceiverVector* receivers = m_tree ? m_tree->GetIntermediateResultReceivers() : nullptr;
    // Units found in the node's own store are not announced, so repeated requests do not repeat
    // the callbacks.
    if (!unit || !receivers || (source != DUST_CREATED && source != DUST_SECTION_CACHE))
        return;
    if (AllowLogging(9, kLogModeText)) {
        // Workers publish at once: the record is built and written under the log's lock.
        VTAutoLock<VTLog> logGuard(VTLog::m_instance);
        Json::Value record;
        unit->OutputLogInfoToJSON(record);
        VTLog::m_instance.WriteJsonLog(9, record);
    }
    // A shared lock lets several workers publish at once. It is held during the callbacks, so a
    // receiver must not try to take it exclusively from there.
    std::shared_lock<std::shared_mutex> guard(receivers->lock);
    const auto* info = m_tree->GetIntermediateResultExtraInfo();
    for (auto* receiver : receivers->receivers) {
        if (NeedExecuteIntermediateResultCallback(receiver, unit->GetType(), info))
            unit->StageReceiverCallback(receiver, info);
    }
}

bool GetDataUnitFromCache(ParameterNodeBase* node, VTSourceImageObject* sourceImage, const std::string& regionHashId,
                          const std::string& dataHashId, VTRef<DW_Base>& out, VTRegionObject* region, void* context,
                          DataUnitSourceType* source)
{
    // The reference is kept for the whole call because graph is a plain pointer obtained from it.
    VTRef<SourceImagePhaseCache> phase = SourceImagePhaseCache::GetFromCachePool(sourceImage);
    auto* graph = phase ? ExactTypeFirstCast<SectionDependencyGraph>(phase->GetSectionGraph()) : nullptr;
    if (!graph)
        return false;
    DataUnitSourceType found = DUST_NOT_FOUND;
    out = graph->GetData(node, regionHashId, dataHashId, region, context, found);
    if (source && out)
        *source = found;
    // True says that the graph was asked, not that it had a unit: out may be null, and source is
    // then left as it was.
    return true;
}

}  // namespace veltrosan
