/*
 * Tests a small fixed-size store that holds vectors for reuse, so that their storage passes from
 * one user to the next without a new allocation. Keep moves a list in and TakeInto hands the
 * newest back, which FromLast(1) shows in place. The tests tell lists apart by their data pointer
 * or their single value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ostrune/KeptLists.h"

using namespace veltrosan;

namespace {

std::vector<int> ListOf(std::size_t room, int value)
{
    std::vector<int> list;
    list.reserve(room);
    list.push_back(value);
    return list;
}

TEST(KeptListSlotsTest, ListsComeBackLastKeptFirstWithTheirStorage)
{
    KeptListSlots<int, 4> kept;
    std::vector<int> a = ListOf(8, 1);
    std::vector<int> b = ListOf(16, 2);
    const int* aStorage = a.data();
    const int* bStorage = b.data();
    kept.Keep(a);
    kept.Keep(b);
    EXPECT_EQ(kept.size(), 2u);
    // Capacity 0 shows that the storage itself went into the store, not a copy of it.
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(kept.FromLast(1).data(), bStorage);
    EXPECT_EQ(kept.FromLast(2).data(), aStorage);

    std::vector<int> first;
    kept.TakeInto(first);
    std::vector<int> second;
    kept.TakeInto(second);
    EXPECT_EQ(first.data(), bStorage);
    EXPECT_EQ(second.data(), aStorage);
    // The contents are left as they were for the taker to replace.
    EXPECT_EQ(first, std::vector<int>{2});
    EXPECT_EQ(kept.size(), 0u);

    // Taking from an empty store leaves the caller's list without storage.
    std::vector<int> none;
    kept.TakeInto(none);
    EXPECT_EQ(none.capacity(), 0u);
}

TEST(KeptListSlotsTest, KeepsAtMostItsSlotsAndNoListWithoutStorage)
{
    KeptListSlots<int, 2> kept;
    std::vector<int> empty;
    kept.Keep(empty);
    EXPECT_EQ(kept.size(), 0u);
    std::vector<int> lists[3] = {ListOf(4, 1), ListOf(4, 2), ListOf(4, 3)};
    for (std::vector<int>& list : lists)
        kept.Keep(list);
    EXPECT_EQ(kept.size(), 2u);
    // The third stays with its owner, which frees it.
    EXPECT_EQ(lists[2], std::vector<int>{3});
    EXPECT_EQ(kept.FromLast(1), std::vector<int>{2});

    // A slot traded in place stays kept; a list taken frees its slot for the next.
    std::vector<int> longer = ListOf(32, 4);
    // FromLast(2) is the older slot, so {1} comes out and {4} goes in; the later takes then give
    // {2}, {3} and {4}.
    kept.FromLast(2).swap(longer);
    EXPECT_EQ(longer, std::vector<int>{1});
    std::vector<int> taken;
    kept.TakeInto(taken);
    kept.Keep(lists[2]);
    EXPECT_EQ(lists[2].capacity(), 0u);
    std::vector<int> last;
    kept.TakeInto(last);
    EXPECT_EQ(last, std::vector<int>{3});
    std::vector<int> oldest;
    kept.TakeInto(oldest);
    EXPECT_EQ(oldest, std::vector<int>{4});
    EXPECT_EQ(kept.size(), 0u);
}

}  // namespace
