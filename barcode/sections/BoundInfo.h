#pragma once

#include <vector>

#include "api/KJQ_CodeArea.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {
namespace kjq {

// Which sides of a located zone its bound detection still has to search.
// Bar codes whose bars run along two sides have those sides fixed; of the
// other two, a side that shows a PDF417 start or stop pattern is settled too.
class VT_API BoundInfo : public VTObjectBase {
public:
    // zone must outlive the record.
    explicit BoundInfo(KJQ_CodeArea& zone);
    ~BoundInfo() override = default;

    KJQ_CodeArea* zone;
    bool sideFlags[4] = {false, false, false, false};  // settled sides 0 to 3
    std::vector<int> searchSides;                      // in search order
    int currentSide = -1;
    VT_LineSegmentEnhanced segment{VTPoint_<int>(0, 0), VTPoint_<int>(0, 0)};
    int currentStep = -1;
};

}  // namespace kjq
}  // namespace veltrosan
