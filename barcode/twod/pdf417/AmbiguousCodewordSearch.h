#pragma once

#include <functional>
#include <vector>

#include "ostrune/VTRef.h"
#include "twod/common/DecoderResult.h"
#include "falvex/AmbiguousIndexValuesInfo.h"
#include "twod/pdf417/DecodeUnitSettings.h"
#include "twod/pdf417/PDF417Common.h"

namespace zxing {
namespace pdf417 {

// Tries other candidates of ambiguous codewords in priority order: level l
// puts the (l + 2)-th best candidate at the positions of a subset of the
// ambiguous codewords (most confident first, small subsets first), the
// subsets of one level also combined with those of a deeper level, within a
// budget of failed attempts. The infos must be sorted by confidence.
class AmbiguousCodewordSearch {
public:
    using Attempt = std::function<veltrosan::VTRef<DecoderResult>()>;

    static constexpr int kFailureBudget = 101;

    static veltrosan::VTRef<DecoderResult> run(int levelCount, CodewordList& codewords,
                                               const std::vector<int>& ambiguousIndexes,
                                               const std::vector<veltrosan::AmbiguousIndexValuesInfo>& infos,
                                               const DecodeUnitSettings* settings, const Attempt& attempt);

    // Notes codeword `position` with two or more candidates for the search.
    static void addAmbiguous(const CandidateList& candidates, int position, std::vector<int>& ambiguousIndexes,
                             std::vector<veltrosan::AmbiguousIndexValuesInfo>& infos, int& maxAmbiguity);
};

}  // namespace pdf417
}  // namespace zxing
