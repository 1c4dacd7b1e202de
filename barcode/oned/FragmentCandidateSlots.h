#pragma once

#include <cstddef>
#include <vector>

#include "oned/OnedUnit.h"

namespace veltrosan {
namespace kjq {

// The slots a result may take a unit's character from: the leading filled
// slots of the first set of three, then those of the second set (filled when
// candidates were regenerated from deblurred bars). Returns how many.
inline int UsableCandidateSlots(const OnedUnit& unit, int* slots)
{
    int count = 0;
    for (int set = 0; set < OnedUnit::kCandidateSlots; set += 3)
        for (int s = set; s < set + 3 && unit.candidates[s].score > 0; ++s)
            slots[count++] = s;
    return count;
}

// The unit's best usable slot, -1 when it has none.
inline int BestUsableSlot(const OnedUnit& unit)
{
    return unit.candidates[0].score > 0 ? 0 : (unit.candidates[3].score > 0 ? 3 : -1);
}

// The slot a result takes for unit: with more than one usable slot the next
// entry of choices picks among them (an entry beyond them picks slot 0);
// -1 when the unit has no candidate.
inline int ChooseUsableSlot(const OnedUnit& unit, const std::vector<int>* choices, size_t& cursor)
{
    // Without a choice left the first usable slot serves: no need to read them all.
    if (choices == nullptr || cursor >= choices->size())
        return BestUsableSlot(unit);
    int slots[OnedUnit::kCandidateSlots];
    const int count = UsableCandidateSlots(unit, slots);
    if (count == 0)
        return -1;
    if (count == 1)
        return slots[0];
    const int wanted = (*choices)[cursor++];
    return wanted >= 0 && wanted < count ? slots[wanted] : slots[0];
}

}  // namespace kjq
}  // namespace veltrosan
