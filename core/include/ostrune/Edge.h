#pragma once
#include "ostrune/Corner.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Public edge between two corners.
class VT_API CEdge {
public:
    CCorner startCorner;
    CCorner endCorner;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
