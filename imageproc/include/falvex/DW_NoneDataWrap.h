#pragma once

#include "falvex/DP_NoneData.h"
#include "falvex/DW_BaseTemplate.h"

namespace veltrosan {

// Parent type of the first unit of a chain; never instantiated.
class VT_API DW_NoneDataWrap : public DW_BaseTemplate<DP_NoneData, DW_NoneDataWrap> {
};

}  // namespace veltrosan
