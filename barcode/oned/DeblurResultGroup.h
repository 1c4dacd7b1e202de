#pragma once

#include <vector>

namespace veltrosan {
namespace kjq {

// One alternative for a run of ambiguous elements: a module count per
// element; lower scores are better.
struct DeblurResultGroup {
    std::vector<int> barSizes;
    int score = -1;
};

// Ascending score: the better alternative first.
inline bool CompareDeblurCandiResult(const DeblurResultGroup& a, const DeblurResultGroup& b)
{
    return a.score < b.score;
}

}  // namespace kjq
}  // namespace veltrosan
