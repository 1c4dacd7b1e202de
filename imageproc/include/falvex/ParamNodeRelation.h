#pragma once

#include <map>
#include <vector>

#include "ostrune/VTObjectBase.h"

namespace veltrosan {

class ParameterNodeBase;

// A node and the nodes product trees hang below it, by key.
class VT_API ParamNodeRelation : public VTObjectBase {
public:
    explicit ParamNodeRelation(ParameterNodeBase* self) : m_self(self) {}

    ParameterNodeBase* GetSelfNode() const { return m_self; }
    // Created empty on first request.
    std::vector<ParameterNodeBase*>& GetChildNodes(int key) { return m_children[key]; }

private:
    ParameterNodeBase* m_self;  // not owned
    std::map<int, std::vector<ParameterNodeBase*>> m_children;
};

}  // namespace veltrosan
