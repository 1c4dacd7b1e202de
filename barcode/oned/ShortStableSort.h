#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace shortsort_detail {

// Insertion sort of first[0..n), stable.
template <typename T, typename Less>
void InsertionSort(T* first, std::size_t n, Less& less)
{
    for (std::size_t i = 1; i < n; ++i) {
        if (!less(first[i], first[i - 1]))
            continue;
        T moving = std::move(first[i]);
        std::size_t j = i;
        for (; j > 0 && less(moving, first[j - 1]); --j)
            first[j] = std::move(first[j - 1]);
        first[j] = std::move(moving);
    }
}

// Moves the sorted runs from[0..mid) and from[mid..n) into to, merged; on
// ties the first run's entry goes first.
template <typename T, typename Less>
void MergeRuns(T* from, std::size_t mid, std::size_t n, T* to, Less& less)
{
    std::size_t a = 0, b = mid, k = 0;
    while (a < mid && b < n)
        to[k++] = less(from[b], from[a]) ? std::move(from[b++]) : std::move(from[a++]);
    while (a < mid)
        to[k++] = std::move(from[a++]);
    while (b < n)
        to[k++] = std::move(from[b++]);
}

// The entries a longer list is merged through, kept by the thread for its
// next sort of the type; a type of this header's own for PerThread.
template <typename T>
struct SortSpare {
    std::vector<T> entries;
};

}  // namespace shortsort_detail

// Stable sort of first[0..n) by less, which orders entries strictly and
// weakly (so every stable sort gives the same list). Lists of a few entries
// take an insertion sort; longer ones merge insertion-sorted runs through
// entries the thread keeps, where std::stable_sort allocates a buffer on
// every call, even for two entries. Lists too long to keep a spare for go to
// std::stable_sort.
template <typename T, typename Less>
void ShortStableSort(T* first, std::size_t n, Less less)
{
    using namespace shortsort_detail;
    constexpr std::size_t kShort = 16;
    constexpr std::size_t kMostSpare = 1024;
    if (n <= kShort) {
        InsertionSort(first, n, less);
        return;
    }
    if (n > kMostSpare) {
        std::stable_sort(first, first + n, less);
        return;
    }
    for (std::size_t run = 0; run < n; run += kShort)
        InsertionSort(first + run, std::min(kShort, n - run), less);
    // A loan: a comparison that sorts entries of the type itself gets a
    // spare of its own.
    PerThreadLoan<SortSpare<T>> loan;
    std::vector<T>& spare = loan.value.entries;
    if (spare.size() < n)
        spare.resize(n);
    T* source = first;
    T* target = spare.data();
    for (std::size_t width = kShort; width < n; width *= 2) {
        for (std::size_t at = 0; at < n; at += 2 * width) {
            const std::size_t mid = std::min(width, n - at);
            MergeRuns(source + at, mid, std::min(2 * width, n - at), target + at, less);
        }
        std::swap(source, target);
    }
    if (source != first)
        std::move(source, source + n, first);
}

// The same for list[from..].
template <typename T, typename Less>
void ShortStableSort(std::vector<T>& list, std::size_t from, Less less)
{
    if (from < list.size())
        ShortStableSort(list.data() + from, list.size() - from, std::move(less));
}

}  // namespace kjq
}  // namespace veltrosan
