#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace veltrosan {

// The lists of a thread's objects gone, kept with their storage for the
// objects made after them: a kind whose objects come and go by the thousand
// takes its lists from here instead of allocating each anew. The kept lists
// live in a struct of the kind's own, found through PerThread.

// A kept list, or an empty one; its old contents are left for the caller to
// replace.
template <typename T>
std::vector<T> TakeKeptList(std::vector<std::vector<T>>& kept)
{
    if (kept.empty())
        return {};
    std::vector<T> list = std::move(kept.back());
    kept.pop_back();
    return list;
}

// Bounded by most, so that a burst of objects keeps no more than its worth.
template <typename T>
void KeepList(std::vector<std::vector<T>>& kept, std::vector<T>& list, std::size_t most)
{
    if (list.capacity() != 0 && kept.size() < most)
        kept.push_back(std::move(list));
}

// The same keeping in a fixed row of slots, for a kind whose objects take
// and give back their lists in hot loops: a list taken or kept is swapped
// with a slot in place, where a list of lists moves it through calls that
// also grow the list. Slots past the kept ones hold no storage.
template <typename T, std::size_t Most>
class KeptListSlots {
public:
    // The list kept last, or nothing, swapped into list, which holds no
    // storage; its old contents are left for the caller to replace.
    void TakeInto(std::vector<T>& list)
    {
        if (mCount > 0)
            list.swap(mSlots[--mCount]);
    }
    // Bounded by Most, as KeepList; list is left without storage when kept.
    void Keep(std::vector<T>& list)
    {
        if (list.capacity() != 0 && mCount < Most)
            mSlots[mCount++].swap(list);
    }
    std::size_t size() const { return mCount; }
    // The list kept back-th last (1 for the last).
    std::vector<T>& FromLast(std::size_t back) { return mSlots[mCount - back]; }

private:
    std::array<std::vector<T>, Most> mSlots;
    std::size_t mCount = 0;
};

}  // namespace veltrosan
