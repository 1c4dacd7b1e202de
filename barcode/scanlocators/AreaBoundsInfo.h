#pragma once

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

// The four sides of one zone as the bound detector moves them: the border
// line of each side, the direction it is searched in and the kinds of code
// the zone may hold. The zone is not owned.
class VT_API AreaBoundsInfo {
public:
    explicit AreaBoundsInfo(KJQ_CodeArea* zone);

    KJQ_CodeArea* codeArea;
    VT_LineSegmentEnhanced borderLines[4];
    int searchDirections[4] = {0, 0, 0, 0};  // 0 not searched yet
    BarcodeFormatContainer formatContainer;
};

}  // namespace kjq
}  // namespace veltrosan
