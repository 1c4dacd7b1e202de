/*
 * Retries a failed decode with other values for codewords that had several candidates.
 * addAmbiguous fills two parallel lists, one of codeword positions and one of candidate infos that
 * point into it, and run consumes both. Each round of run writes one combination into the caller's
 * codeword list and calls attempt, which takes no arguments and so depends on that shared list.
 * The first non-null result ends the search with the winning values still in place. Any other
 * ending restores the list and returns null.
 */
#include "twod/pdf417/AmbiguousCodewordSearch.h"

#include <algorithm>

#include "falvex/VTDataPriorIterater.h"

namespace zxing {
namespace pdf417 {

veltrosan::VTRef<DecoderResult> AmbiguousCodewordSearch::run(int levelCount, CodewordList& codewords,
                                                             const std::vector<int>& ambiguousIndexes,
                                                             const std::vector<veltrosan::AmbiguousIndexValuesInfo>& infos,
                                                             const DecodeUnitSettings* settings, const Attempt& attempt)
{
    // The iterator writes element j for info j (the infos come in priority
    // order already); each element then goes to its codeword.
    std::vector<veltrosan::AmbiguousIndexValuesInfo> order;
    // order, targets and originals grow together, so index j means the same codeword in all three;
    // an info that is skipped must be skipped before any of them is touched.
    std::vector<std::size_t> targets;
    CodewordList originals;
    for (const auto& info : infos) {
        if (info.values.empty() || info.position < 0 || info.position >= static_cast<int>(ambiguousIndexes.size()))
            continue;
        const int target = ambiguousIndexes[static_cast<std::size_t>(info.position)];
        if (target < 0 || target >= static_cast<int>(codewords.size()))
            continue;
        // The index is renumbered to the place in order, because skipped infos would otherwise
        // leave gaps: if info 0 is dropped, info 1 becomes element 0.
        order.emplace_back(info.values, info.confidence, static_cast<int>(order.size()));
        targets.push_back(static_cast<std::size_t>(target));
        originals.push_back(codewords[static_cast<std::size_t>(target)]);
    }
    auto restore = [&]() {
        for (std::size_t j = 0; j < targets.size(); ++j)
            codewords[targets[j]] = originals[j];
    };
    veltrosan::VTDataPriorIterater iterator;
    iterator.Init(levelCount, &order, false, false);
    int failures = 0;
    while (iterator.UpdateCurAmbiguousWordsArray()) {
        if (StopRequested(settings))
            break;
        // A substituted candidate has no sampled pattern.
        for (std::size_t j = 0; j < targets.size(); ++j) {
            const int word = iterator.curWords[j];
            // Every target is rewritten each round, so nothing from the previous combination
            // lingers. With values {5, 7}, word 5 brings back the original pair with its pattern,
            // while word 7 is stored as (7, 0).
            codewords[targets[j]] = word == order[j].values[0] ? originals[j] : std::make_pair(word, 0);
        }
        veltrosan::VTRef<DecoderResult> result = attempt();
        if (result)
            return result;
        // The test comes after the increment, so 101 failures are tolerated and the 102nd ends the
        // loop.
        if (++failures > kFailureBudget)
            break;
    }
    restore();
    return nullptr;
}

void AmbiguousCodewordSearch::addAmbiguous(const CandidateList& candidates, int position,
                                           std::vector<int>& ambiguousIndexes,
                                           std::vector<veltrosan::AmbiguousIndexValuesInfo>& infos, int& maxAmbiguity)
{
    maxAmbiguity = std::max(maxAmbiguity, static_cast<int>(candidates.size()));
    veltrosan::AmbiguousIndexValuesInfo info;
    for (const auto& c : candidates)
        info.values.push_back(c.first);
    // Needs at least two candidates, best first. Candidates 5 with 9 votes and 7 with 6 votes give
    // values {5, 7} and confidence 6.
    info.confidence = candidates[1].second.first;
    // Must be read before the push_back below, so that it is the index the new position is about
    // to get.
    info.position = static_cast<int>(ambiguousIndexes.size());
    ambiguousIndexes.push_back(position);
    infos.push_back(info);
}

}  // namespace pdf417
}  // namespace zxing
