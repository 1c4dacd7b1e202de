#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "falvex/DW_Base.h"
#include "falvex/DataUnitSourceType.h"
#include "falvex/HashedText.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

class VTParameterTree;

// A data node of a section's parameter tree: one stage under one chain of
// settings. It obtains at most one unit per region, from its own store, the
// image's section cache or newly created, and publishes it once.
class VT_API ParameterNodeBase : public VTObjectBase {
public:
    ParameterNodeBase(IntermediateResultUnitType stage, VTParameterTree* tree);
    // It becomes the parent's child only once its tree accepts it
    // (VTParameterTree::PushBackNode).
    ParameterNodeBase(IntermediateResultUnitType stage, VTParameterTree* tree, ParameterNodeBase* parent);
    ~ParameterNodeBase() override;
    ParameterNodeBase(const ParameterNodeBase&) = delete;
    ParameterNodeBase& operator=(const ParameterNodeBase&) = delete;

    // Section UUID from the parent's UUID and the mode hash; unchanged for a
    // root or an empty mode hash.
    void CommonFillAllHashId();
    // Empty when the region or the node has no id.
    virtual std::string CalcDataHashId(VTRegionObject* region);
    // Creates the node's unit for a region; none here.
    virtual VTRef<DW_Base> CalcData(const std::string& dataHashId, VTRegionObject* region, void* context);
    // Links the unit to what it needs and marks it ready.
    virtual void SetRequiredData(VTRegionObject* region, void* context, DW_Base* unit);

    // The nearest node of that stage above this one.
    ParameterNodeBase* GetAncestorNode(IntermediateResultUnitType stage) const;
    void AddChildNode(ParameterNodeBase* child) { m_children.push_back(child); }
    void RemoveData(const std::string& regionHashId);
    void RemoveDataBySourceID(const std::string& sourceHashId);

    const std::string& GetSectionUUID() const { return m_sectionUUID.text; }
    VTParameterTree* GetTree() const { return m_tree; }
    ParameterNodeBase* GetParentNode() const { return m_parent; }
    std::vector<ParameterNodeBase*>& GetChildren() { return m_children; }
    IntermediateResultUnitType GetNodeStageType() const { return m_stage; }
    const std::string& GetStageName() const { return m_stageName; }
    const std::string& GetTag() const { return m_tag; }
    void SetTag(const char* tag) { m_tag = tag ? tag : ""; }

    // Finds or obtains the node's unit for region; source tells from where.
    VTRef<DW_Base> GetDataBase(DataUnitSourceType& source, VTRegionObject* region, void* context, bool calculate);
    // Logs and hands a unit obtained now (created or from the section cache)
    // to the receivers that want it.
    void DealIntermediateReceivers(DW_Base* unit, DataUnitSourceType source);

protected:
    // Every data id of the node runs its hash on into this id: hashed here, once.
    void SetSectionUUID(std::string id) { m_sectionUUID = HashedText(std::move(id)); }

    VTParameterTree* m_tree;
    std::string m_modeHash;  // set by the stage node before CommonFillAllHashId
    ParameterNodeBase* m_parent = nullptr;
    std::vector<ParameterNodeBase*> m_children;
    // By region hash id, in id order. A node holds the data of the few
    // regions in hand at a time: a sorted list takes no heap node per region.
    using DataStore = std::vector<std::pair<std::string, VTRef<DW_Base>>>;
    DataStore m_dataStore;
    std::mutex m_storeLock;
    // Whether m_dataStore holds anything, written under m_storeLock: most
    // removals ask nodes that hold nothing, and need not take the lock.
    std::atomic<bool> m_storeHoldsData{false};
    IntermediateResultUnitType m_stage;
    std::string m_stageName;
    std::string m_tag;

private:
    HashedText m_sectionUUID;
    std::string m_dataIdTail;  // "-" and the stage's number, ending every data id
};

// Asks the section cache of the region's source image for the node's unit,
// created there when absent; false when there is no cache for the image.
VT_API bool GetDataUnitFromCache(ParameterNodeBase* node, VTSourceImageObject* sourceImage,
                                 const std::string& regionHashId, const std::string& dataHashId, VTRef<DW_Base>& out,
                                 VTRegionObject* region, void* context, DataUnitSourceType* source);

}  // namespace veltrosan
