#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "falvex/RegexElement.h"
#include "falvex/RegexMatchRecords.h"

namespace veltrosan {

// More combinations than this are not listed: lengths of a gap, ways of
// dropping characters, assignments of a tree of units.
inline constexpr size_t kMaxCombinations = 4096;

// Distance of p from [lo, hi]; 0 inside.
inline int rangeDistance(int p, int lo, int hi)
{
    return p < lo ? lo - p : p > hi ? p - hi : 0;
}

// value >> steps, 0 from 31 steps on.
inline int shiftDown(int value, int steps)
{
    if (steps <= 0)
        return value;
    return steps >= 31 ? 0 : value >> steps;
}

inline int lenMin(const RegexElement& e) { return e.minRepeat * e.candidateLength; }
inline int lenMax(const RegexElement& e) { return e.candidateLength * e.maxRepeat; }

// True for a digit with kind 1, an upper-case letter with 2, a lower-case
// letter with 4, any other character with 8.
bool IsCharInInterval(int kind, char c);
bool IsCharInPossibleStr(const std::vector<std::string>& strings, char c);

// More positions first, then the higher score.
bool SortPositionsAndScoreInfo(const RegexCharMatchPositionsAndScoreInfo& a,
                               const RegexCharMatchPositionsAndScoreInfo& b);
// Ascending line position.
bool SortPositionAndRankAndDiffCmpToRegex(const PositionAndRankAndDiffCmpToRegex& a,
                                          const PositionAndRankAndDiffCmpToRegex& b);

// Chooses one candidate per character (first character outermost, ranks in
// order) so that the choice begins some expected string; ranks receives the
// first such choice.
bool FindPossibleStringMatchRegEx(const std::vector<const std::vector<char>*>& lists,
                                  const std::vector<std::string>& strings, std::vector<int>& ranks);

}  // namespace veltrosan
