#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

// The MaxiCode location reads each list of candidates through keys of
// score and place, in rank order, without moving the candidates.

// A candidate's score and place in its list as one number, larger first:
// the score with its sign bit flipped above the place counted down, so one
// compare orders by score and equal scores by place. No candidate's number
// is 0.
inline std::uint64_t rankKey(const MXSampler::LocationModule& m, std::size_t place)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.score) ^ 0x80000000u) << 32 |
           (0xFFFFFFFFu - static_cast<std::uint32_t>(place));
}

// The place in its list of the candidate of a rankKey.
inline std::size_t placeOf(std::uint64_t key) { return 0xFFFFFFFFu - static_cast<std::uint32_t>(key); }

// The places of the candidates of the first n rankKeys, best first, equal
// scores in list order.
void byScoreDescending(std::vector<std::uint64_t>& keys, std::size_t n, std::vector<int>& places);

// The rankKeys of a list's candidates and their first points, each padded
// to a multiple of four (keys 0); the largest key, 0 for an empty list.
std::uint64_t candidateKeys(const MXSampler::ModuleList& list, std::vector<std::uint64_t>& keys, std::vector<int>& xs,
                            std::vector<int>& ys);

// The places of the candidates of a list of n, best first, that lie more
// than half a module from every better one; the keys are used up.
void distinctModules(std::vector<std::uint64_t>& keys, std::size_t n, const std::vector<int>& xs,
                     const std::vector<int>& ys, std::uint64_t best, int a, int b, std::vector<int>& kept);

}  // namespace kjq
}  // namespace veltrosan
