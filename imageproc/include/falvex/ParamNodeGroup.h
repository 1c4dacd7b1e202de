#pragma once

#include <vector>

#include "falvex/ParamNodeRelation.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// A binarisation node group: relations of nodes that belong together.
class ParamNodeGroup {
public:
    ParamNodeGroup() = default;
    explicit ParamNodeGroup(const std::vector<VTRef<ParamNodeRelation>>& nodes) : m_nodes(nodes) {}

    std::vector<VTRef<ParamNodeRelation>>& GetGroupNodes() { return m_nodes; }

private:
    std::vector<VTRef<ParamNodeRelation>> m_nodes;
};

}  // namespace veltrosan
