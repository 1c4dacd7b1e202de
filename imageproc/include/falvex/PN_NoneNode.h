#pragma once

#include "falvex/VTDelayObj.h"

namespace veltrosan {

// The empty root above a colour image node; produces nothing.
class VT_API PN_NoneNode : public VTDelayObj<DW_Base, PN_NoneNode> {
public:
    explicit PN_NoneNode(VTParameterTree* tree) : VTDelayObj<DW_Base, PN_NoneNode>(IRUT_NULL, tree) {}
};

}  // namespace veltrosan
