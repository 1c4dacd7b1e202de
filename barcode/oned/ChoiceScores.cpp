#include "oned/ChoiceScores.h"

#include <algorithm>
#include <limits>

#include "oned/FragmentCandidateSlots.h"

namespace veltrosan {
namespace kjq {

void ChoiceScores::Read(const std::vector<OnedUnit>& pool, const std::vector<int>& resultUnits,
                        const std::vector<int>& ordinalOf)
{
    mFixed = 0;
    mChoices.clear();
    for (size_t k = 0; k < resultUnits.size(); ++k) {
        const OnedUnit& unit = pool[static_cast<size_t>(resultUnits[k])];
        if (unit.status == OUS_START || unit.status == OUS_STOP)
            continue;
        int slots[OnedUnit::kCandidateSlots];
        const int count = UsableCandidateSlots(unit, slots);
        if (count < 2) {
            const int slot = BestUsableSlot(unit);
            mFixed += slot >= 0 ? unit.candidates[slot].score : 0;
            continue;
        }
        Choice& choice = mChoices.emplace_back();
        choice.ordinal = ordinalOf[k];
        choice.count = count;
        for (int c = 0; c < count; ++c)
            choice.scores[c] = unit.candidates[slots[c]].score;
        choice.gain = choice.scores[1] - choice.scores[0];
        for (int c = 2; c < count; ++c)
            choice.gain = std::max(choice.gain, choice.scores[c] - choice.scores[0]);
    }
}

int ChoiceScores::Of(const std::vector<int>& words) const
{
    int sum = mFixed;
    for (const Choice& choice : mChoices) {
        const int word = choice.ordinal >= 0 && choice.ordinal < static_cast<int>(words.size())
                             ? words[static_cast<size_t>(choice.ordinal)]
                             : 0;
        sum += choice.scores[word >= 0 && word < choice.count ? word : 0];
    }
    return sum;
}

bool ChoiceScores::FirstChoicesLeadBy(const std::vector<int>& words,
                                      const std::vector<AmbiguousIndexValuesInfo>& records, int margin) const
{
    if (std::any_of(words.begin(), words.end(), [](int word) { return word != 0; }))
        return false;
    const int size = static_cast<int>(words.size());
    // A reading that changed no choice would score as the first candidates
    // do: each record's later values must pick a later slot of a choice.
    for (const AmbiguousIndexValuesInfo& record : records) {
        const int position = record.position;
        if (position < 0 || position >= size)
            return false;
        // The most candidates a choice of this record has.
        int count = 0;
        for (const Choice& choice : mChoices)
            if (choice.ordinal == position)
                count = std::max(count, choice.count);
        for (size_t v = 1; v < record.values.size(); ++v)
            if (record.values[v] <= 0 || record.values[v] >= count)
                return false;
    }
    // A reading changes one choice at least, and gains no more than the
    // gains above zero, or than the largest gain when none is.
    int largest = std::numeric_limits<int>::min();
    int aboveZero = 0;
    for (const Choice& choice : mChoices) {
        if (choice.ordinal < 0 || choice.ordinal >= size)
            continue;
        largest = std::max(largest, choice.gain);
        aboveZero += std::max(choice.gain, 0);
    }
    if (largest == std::numeric_limits<int>::min())
        return records.empty();
    const int most = aboveZero > 0 ? aboveZero : largest;
    return most < -margin;
}

}  // namespace kjq
}  // namespace veltrosan
