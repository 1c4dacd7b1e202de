#pragma once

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

}  // namespace veltrosan
