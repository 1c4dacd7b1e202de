#include "twod/pdf417/AmbiguousCodewordSearch.h"

#include <algorithm>

namespace zxing {
namespace pdf417 {

namespace {

// Next subset of {0 .. n-1} of the same size in lexicographic order; false
// after the last one.
bool nextSubset(std::vector<int>& subset, int n)
{
    const int k = static_cast<int>(subset.size());
    for (int i = k - 1; i >= 0; --i) {
        if (subset[static_cast<std::size_t>(i)] < n - k + i) {
            ++subset[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < k; ++j)
                subset[static_cast<std::size_t>(j)] = subset[static_cast<std::size_t>(j - 1)] + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

veltrosan::VTRef<DecoderResult> AmbiguousCodewordSearch::run(int maxAmbiguity, CodewordList& codewords,
                                                             const std::vector<int>& ambiguousIndexes,
                                                             const std::vector<veltrosan::AmbiguousIndexValuesInfo>& infos,
                                                             const DecodeUnitSettings* settings, const Attempt& attempt)
{
    const int n = static_cast<int>(infos.size());
    int failures = 0;
    for (int level = 0; level < maxAmbiguity; ++level) {
        // Only codewords with a candidate at this level take part.
        std::vector<int> usable;
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(infos[static_cast<std::size_t>(i)].values.size()) > level + 1)
                usable.push_back(i);
        const int m = static_cast<int>(usable.size());
        for (int size = 1; size <= m; ++size) {
            std::vector<int> subset(static_cast<std::size_t>(size));
            for (int i = 0; i < size; ++i)
                subset[static_cast<std::size_t>(i)] = i;
            do {
                if (StopRequested(settings))
                    return nullptr;
                std::vector<std::pair<int, std::pair<int, int>>> saved;
                for (int member : subset) {
                    const auto& info = infos[static_cast<std::size_t>(usable[static_cast<std::size_t>(member)])];
                    if (info.index < 0 || info.index >= static_cast<int>(ambiguousIndexes.size()))
                        continue;
                    int position = ambiguousIndexes[static_cast<std::size_t>(info.index)];
                    if (position < 0 || position >= static_cast<int>(codewords.size()))
                        continue;
                    saved.push_back({position, codewords[static_cast<std::size_t>(position)]});
                    codewords[static_cast<std::size_t>(position)] = {info.values[static_cast<std::size_t>(level + 1)], 0};
                }
                veltrosan::VTRef<DecoderResult> result = attempt();
                if (result)
                    return result;
                for (auto it = saved.rbegin(); it != saved.rend(); ++it)
                    codewords[static_cast<std::size_t>(it->first)] = it->second;
                if (++failures > kFailureBudget)
                    return nullptr;
            } while (nextSubset(subset, m));
        }
    }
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
    info.confidence = candidates[1].second.first;
    info.index = static_cast<int>(ambiguousIndexes.size());
    ambiguousIndexes.push_back(position);
    infos.push_back(info);
}

}  // namespace pdf417
}  // namespace zxing
