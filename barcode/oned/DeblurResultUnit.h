#pragma once

#include "oned/DeblurResultCandidateUnit.h"

namespace veltrosan {
namespace kjq {

// One element of a deblurred row (candidateIndex -1: its module count is
// barSize), or a stand-in for a run of ambiguous elements whose
// alternatives are candidate candidateIndex.
struct DeblurResultUnit {
    int barSize = 0;
    int candidateIndex = -1;
};

}  // namespace kjq
}  // namespace veltrosan
