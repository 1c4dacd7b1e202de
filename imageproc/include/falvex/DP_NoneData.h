#pragma once

#include "falvex/DP_Template.h"

namespace veltrosan {

// The parent of the first stage: stands for "no parent", never computes.
class VT_API DP_NoneData : public DP_Template<VTObjectBase, DP_NoneData> {
public:
    DP_NoneData() : DP_Template<VTObjectBase, DP_NoneData>(static_cast<DP_NoneData*>(nullptr))
    {
        m_processName = "DP_NoneData";
    }
};

}  // namespace veltrosan
