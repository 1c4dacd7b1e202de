#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "falvex/DW_Base.h"
#include "falvex/VTParameterTree.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTRegionObject.h"

namespace veltrosan {

class SectionNode;
using SectionPath = std::vector<VTRef<SectionNode>>;

// One section of one task of one definition, for one source image: the
// regions it still processes and the data units later sections will reuse,
// one reference per outstanding consumer.
class VT_API SectionNode : public VTObjectBase {
public:
    // Path counts saturate here; no real template comes near it.
    static const std::size_t kMaxPathCount;

    SectionNode(const std::string& sectionId, VTRef<VTParameterTree> tree);
    ~SectionNode() override;

    const std::string& GetSectionID() const { return m_sectionId; }
    void SetSectionID(const std::string& id) { m_sectionId = id; }
    VTParameterTree* GetTree() const { return m_tree.get(); }
    void SetTree(VTRef<VTParameterTree> tree) { m_tree = std::move(tree); }
    std::vector<VTRef<SectionNode>>& GetParents() { return m_parents; }
    std::vector<VTRef<SectionNode>>& GetChildren() { return m_children; }
    // Both skip a node whose id is already linked.
    void AddParent(VTRef<SectionNode> parent);
    void AddChild(VTRef<SectionNode> child);
    void SetNextNodeInSameTask(VTRef<SectionNode> next) { m_next = std::move(next); }
    SectionNode* GetNextNodeInSameTask() const { return m_next.get(); }
    bool* GetIsFinished() { return &m_finished; }
    bool* GetIsCompletedInput() { return &m_completedInput; }
    bool IsEmptyRegions() const { return m_processingRegions.empty(); }
    // Marks that parameterId occurs in more than one section on some upward
    // path from this one. The paths themselves are not kept: on diamond-shaped
    // graphs there are exponentially many.
    void AddInPath(const std::string& parameterId) { m_inPaths.insert(parameterId); }
    // The parameter ids marked by AddInPath.
    const std::set<std::string>& GetParaIdInPath() const { return m_inPaths; }
    void ClearParentsAndChildren();

    // n references to unit, replacing what was cached under the two ids.
    void AddData(const std::string& regionHashId, const std::string& dataId, int n, VTRef<DW_Base> unit);
    VTRef<DW_Base> GetData(const std::string& regionHashId, const std::string& dataId) const;
    // The references cached for the region and data id (0 when none).
    std::size_t GetDataCount(const std::string& regionHashId, const std::string& dataId) const;
    // With input complete: drops the data of regions no longer in process.
    void DeleteData();
    // The region's data ids, released in every later section once per path
    // from here to it (counted, not walked).
    void DeleteData(const std::string& regionHashId);
    // Drops up to times references of each listed data id of the region here;
    // vectors left empty are erased.
    void deleteChildrenData(const std::string& regionHashId, const std::vector<std::string>& dataIds,
                            std::size_t times = 1);
    DW_Base* FindDataInCache(const std::string& dataId) const;

    void AddProcessingRegion(VTRef<VTRegionObject> region) { m_processingRegions.insert(std::move(region)); }
    // True when the region was registered.
    bool RemoveProcessingRegion(const VTRef<VTRegionObject>& region);
    void ReleaseRegionData(const std::string& regionHashId);
    void SetIsCompletedInput(bool value);
    void SetIsFinished(bool value);
    void tryClear();
    void ClearCache();

private:
    struct ByIdentity {
        bool operator()(const VTRef<VTRegionObject>& a, const VTRef<VTRegionObject>& b) const
        {
            return a.get() < b.get();
        }
    };

    std::string m_sectionId;
    VTRef<VTParameterTree> m_tree;
    std::vector<VTRef<SectionNode>> m_parents;
    std::vector<VTRef<SectionNode>> m_children;
    VTRef<SectionNode> m_next;
    std::map<std::string, std::map<std::string, std::vector<VTRef<DW_Base>>>> m_dataCache;
    std::set<VTRef<VTRegionObject>, ByIdentity> m_processingRegions;
    std::set<std::string> m_inPaths;
    bool m_completedInput = false;
    bool m_finished = false;
};

}  // namespace veltrosan
