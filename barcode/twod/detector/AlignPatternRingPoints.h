#pragma once

#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTPoint.h"

namespace zxing {

// The first dark pixels beyond the light ring of an alignment pattern, above,
// below, left and right of it; (-1, -1) until measured. Made and dropped
// with each pattern: blocks are kept per thread.
class AlignPatternRingPoints : public veltrosan::VTObjectBase,
                               public veltrosan::ThreadKeptAllocation<AlignPatternRingPoints, 32> {
public:
    AlignPatternRingPoints() = default;
    ~AlignPatternRingPoints() override = default;

    veltrosan::VTPoint_<int> top{-1, -1};
    veltrosan::VTPoint_<int> bottom{-1, -1};
    veltrosan::VTPoint_<int> left{-1, -1};
    veltrosan::VTPoint_<int> right{-1, -1};
};

}  // namespace zxing
