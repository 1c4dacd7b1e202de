#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace veltrosan {
namespace kjq {

// Stable sort of list[from..] by less. Lists of a few entries take an
// insertion sort, which needs no buffer: std::stable_sort allocates one on
// every call.
template <typename T, typename Less>
void ShortStableSort(std::vector<T>& list, std::size_t from, Less less)
{
    constexpr std::size_t kShort = 16;
    if (from >= list.size())
        return;
    if (list.size() - from > kShort) {
        std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), less);
        return;
    }
    for (std::size_t i = from + 1; i < list.size(); ++i) {
        if (!less(list[i], list[i - 1]))
            continue;
        T moving = std::move(list[i]);
        std::size_t j = i;
        for (; j > from && less(moving, list[j - 1]); --j)
            list[j] = std::move(list[j - 1]);
        list[j] = std::move(moving);
    }
}

}  // namespace kjq
}  // namespace veltrosan
