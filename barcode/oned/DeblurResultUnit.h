#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// One element of a deblurred row (candidateIndex -1: its module count is
// barSize), or a stand-in for a run of ambiguous elements whose
// alternatives are candidate candidateIndex.
struct DeblurResultUnit {
    int barSize = 0;
    int candidateIndex = -1;
};

// One alternative for a run of ambiguous elements: a module count per
// element; lower scores are better.
struct DeblurResultGroup {
    std::vector<int> barSizes;
    int score = -1;
};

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
