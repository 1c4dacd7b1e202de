// The stable sort of the linear decoders against std::stable_sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "oned/ShortStableSort.h"

using namespace veltrosan::kjq;

namespace {

// Keys from a few values, so that most entries tie; the second member is the
// entry's place before the sort, which shows whether ties kept their order.
using Entry = std::pair<int, int>;

std::vector<Entry> Entries(std::size_t n, int keys, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> key(0, keys - 1);
    std::vector<Entry> list(n);
    for (std::size_t i = 0; i < n; ++i)
        list[i] = {key(random), static_cast<int>(i)};
    return list;
}

bool ByKey(const Entry& a, const Entry& b)
{
    return a.first < b.first;
}

// Lengths about the insertion-sorted runs, one merge pass and the next, and
// past the longest list merged through the thread's spare.
TEST(OnedStableSort, OrdersAsStdStableSortAtEveryLength)
{
    const std::size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100, 257, 1023, 1024, 1025, 3000};
    for (std::size_t n : lengths) {
        for (int keys : {1, 3, 1000}) {
            for (std::size_t from : {std::size_t{0}, std::size_t{5}}) {
                std::vector<Entry> list = Entries(n, keys, static_cast<unsigned>(n * 7 + keys));
                std::vector<Entry> expected = list;
                if (from < expected.size())
                    std::stable_sort(expected.begin() + static_cast<std::ptrdiff_t>(from), expected.end(), ByKey);
                ShortStableSort(list, from, ByKey);
                EXPECT_EQ(list, expected) << "n " << n << " keys " << keys << " from " << from;
            }
        }
    }
}

// A stretch inside a longer array, at lengths on both sides of the insertion
// sort and of the spare: the entries around it stay where they are.
TEST(OnedStableSort, SortsAStretchOfAnArrayAndLeavesTheRest)
{
    for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{1500}}) {
        std::vector<Entry> list = Entries(n + 10, 4, static_cast<unsigned>(n + 11));
        std::vector<Entry> expected = list;
        std::stable_sort(expected.begin() + 5, expected.begin() + 5 + static_cast<std::ptrdiff_t>(n), ByKey);
        ShortStableSort(list.data() + 5, n, ByKey);
        EXPECT_EQ(list, expected) << "n " << n;
    }
}

// A long list sorted after a longer one: the spare's entries left from the
// first sort stay out of the second.
TEST(OnedStableSort, ShorterListAfterLongerKeepsItsOwnEntries)
{
    std::vector<Entry> longer = Entries(900, 4, 1);
    ShortStableSort(longer, 0, ByKey);
    ASSERT_TRUE(std::is_sorted(longer.begin(), longer.end(), ByKey));
    std::vector<Entry> shorter = Entries(40, 4, 2);
    std::vector<Entry> expected = shorter;
    std::stable_sort(expected.begin(), expected.end(), ByKey);
    ShortStableSort(shorter, 0, ByKey);
    EXPECT_EQ(shorter, expected);
}

// A comparison that itself sorts entries of the type gets a spare of its own.
TEST(OnedStableSort, NestedSortOfTheSameTypeWorksInItsOwnSpare)
{
    std::vector<Entry> list = Entries(200, 5, 3);
    std::vector<Entry> expected = list;
    std::stable_sort(expected.begin(), expected.end(), ByKey);
    int nested = 0;
    ShortStableSort(list, 0, [&nested](const Entry& a, const Entry& b) {
        if (nested++ % 97 == 0) {
            std::vector<Entry> inner = Entries(50, 3, static_cast<unsigned>(nested));
            std::vector<Entry> innerExpected = inner;
            std::stable_sort(innerExpected.begin(), innerExpected.end(), ByKey);
            ShortStableSort(inner, 0, ByKey);
            EXPECT_EQ(inner, innerExpected);
        }
        return ByKey(a, b);
    });
    EXPECT_EQ(list, expected);
}

}  // namespace
