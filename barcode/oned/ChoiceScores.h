#pragma once

#include <vector>

#include "falvex/AmbiguousIndexValuesInfo.h"
#include "oned/OnedUnit.h"

namespace veltrosan {
namespace kjq {

// The candidate scores a reading sums over the result units, read from the
// units once: the search for an even rival sums them for every combination.
// A unit with one usable slot or none always adds the same; a unit with a
// choice adds the score of the slot its word picks (its first for a word
// out of range), as ChooseUsableSlot picks it.
class ChoiceScores {
public:
    // ordinalOf: for each result unit, the word that picks its slot (-1: none).
    void Read(const std::vector<OnedUnit>& pool, const std::vector<int>& resultUnits,
              const std::vector<int>& ordinalOf);

    int Of(const std::vector<int>& words) const;

    // Whether, with words all first candidates, every reading that writes a
    // later value of at least one record into them scores less than
    // Of(words) - margin: the rival search then has nothing to read. A
    // reading loses at each choice it changes what that choice's candidate
    // falls short of its first, so the smallest such loss bounds them all.
    bool FirstChoicesLeadBy(const std::vector<int>& words, const std::vector<AmbiguousIndexValuesInfo>& records,
                            int margin) const;

private:
    struct Choice {
        int ordinal = -1;
        int count = 0;
        int scores[OnedUnit::kCandidateSlots] = {};
        int gain = 0;  // the most a later candidate scores above the first
    };
    int mFixed = 0;
    std::vector<Choice> mChoices;
};

}  // namespace kjq
}  // namespace veltrosan
