#pragma once

#include "oned/DeblurResultGroup.h"

namespace veltrosan {
namespace kjq {

// The alternatives for segments firstSegment..lastSegment.
struct DeblurResultCandidateUnit {
    DeblurResultCandidateUnit() = default;
    DeblurResultCandidateUnit(int first, int last) : firstSegment(first), lastSegment(last) {}

    DeblurResultGroup groups[8];
    int groupCount = 0;
    int firstSegment = 0;
    int lastSegment = 0;
};

}  // namespace kjq
}  // namespace veltrosan
