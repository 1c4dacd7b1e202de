#pragma once

#include <string>
#include <vector>

#include "falvex/VTParameterTree.h"

namespace veltrosan {

// The section trees of one task, in section order.
class VT_API VTParameterTreeGroup : public VTObjectBase {
public:
    VTParameterTreeGroup(const std::string& targetDefName, const std::string& taskName)
        : m_name("[" + targetDefName + "][" + taskName + "]")
    {
    }

    void AddTree(VTRef<VTParameterTree> tree) { m_trees.push_back(std::move(tree)); }
    std::vector<VTRef<VTParameterTree>>& GetSectionTrees() { return m_trees; }
    const std::string& GetName() const { return m_name; }
    static bool TransIntToDataUnitStageType(int value, IntermediateResultUnitType& stage)
    {
        stage = static_cast<IntermediateResultUnitType>(static_cast<unsigned long long>(value));
        return true;
    }

private:
    std::vector<VTRef<VTParameterTree>> m_trees;
    std::string m_name;
};

}  // namespace veltrosan
