#pragma once
#include "ostrune/LineSegment.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace basic_structures {

#pragma pack(push, 1)

// Public corner: where two line segments meet.
class VT_API CCorner {
public:
    int type = 0;
    CPoint intersection;
    CLineSegment line1;
    CLineSegment line2;
};

#pragma pack(pop)

}  // namespace basic_structures
}  // namespace veltrosan
