#pragma once

#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace zxing {

// Where one probe line crossed the rings of a finder pattern. tag names the
// band that was crossed: 3 the centre, 2 and 4 the inner ring, 1 and 5 the
// outer ring, -1 a placeholder. A point with x = -1 was not measured.
class FinderPatternRingPoints : public veltrosan::VTObjectBase {
public:
    FinderPatternRingPoints() = default;
    ~FinderPatternRingPoints() override = default;

    int tag = -1;
    veltrosan::VTPoint_<int> outerStart{-1, -1};
    veltrosan::VTPoint_<int> outerEnd{-1, -1};
    veltrosan::VTPoint_<int> innerStart{-1, -1};
    veltrosan::VTPoint_<int> innerEnd{-1, -1};
    veltrosan::VTPoint_<int> coreStart{-1, -1};
    veltrosan::VTPoint_<int> coreEnd{-1, -1};
};

}  // namespace zxing
