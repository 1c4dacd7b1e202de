// The by-number order of rows taken by key, and walked by recorded places,
// against std::stable_sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <random>
#include <vector>

#include "oned/KJQOnedDecoder.h"
#include "oned/RowNumberOrder.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

using Rows = std::vector<VTRef<KJQOnedRowDecoder>>;

// n rows numbered from a few values (most numbers shared) or over the whole
// range of ints, the ends included.
Rows NumberedRows(KJQOnedDecoder& decoder, std::size_t n, int numbers, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> few(-numbers / 2, numbers - numbers / 2 - 1);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    Rows rows;
    for (std::size_t i = 0; i < n; ++i) {
        VTRef<KJQOnedRowDecoder> row = decoder.CreateRowDecoder(std::vector<int>{1, 1, 1}, false);
        const int pick = static_cast<int>(i % 7);
        row->rowNo = numbers > 0 ? few(random) : pick == 0 ? INT_MIN : pick == 1 ? INT_MAX : any(random);
        rows.push_back(row);
    }
    return rows;
}

Rows StableByNumber(Rows rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const VTRef<KJQOnedRowDecoder>& a, const VTRef<KJQOnedRowDecoder>& b) {
                         return a->rowNo < b->rowNo;
                     });
    return rows;
}

// Every third row, the rows taken apart; every row, or none.
TEST(OnedRowNumberOrder, VisitsTheRowsTakenAsAStableSortOrdersThem)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    const std::size_t lengths[] = {0, 1, 2, 3, 16, 17, 40, 63, 64};
    for (std::size_t n : lengths) {
        for (int numbers : {1, 3, 50, 0}) {
            const Rows rows = NumberedRows(decoder, n, numbers, static_cast<unsigned>(n * 5 + numbers + 1));
            for (int every : {1, 3, 0}) {
                const auto taken = [every, &rows](const KJQOnedRowDecoder& row) {
                    if (every == 0)
                        return false;
                    const auto at = std::find_if(rows.begin(), rows.end(),
                                                 [&row](const VTRef<KJQOnedRowDecoder>& r) { return r.get() == &row; });
                    return (at - rows.begin()) % every == 0;
                };
                Rows picked;
                for (const auto& row : rows)
                    if (taken(*row))
                        picked.push_back(row);
                const Rows expected = StableByNumber(picked);
                Rows visited;
                ASSERT_TRUE(VisitByRowNo(rows, taken, [&visited](const VTRef<KJQOnedRowDecoder>& row) {
                    visited.push_back(row);
                }));
                EXPECT_EQ(visited, expected) << "n " << n << " numbers " << numbers << " every " << every;
            }
        }
    }
}

// Places recorded as VisitByRowNo makes the list by number hold for the
// lists as made; a list changed since is refused unless a walk of the list
// by number still gives the stable order.
TEST(OnedRowNumberOrder, RecordedPlacesHoldOnlyWhileTheWalkGivesTheStableOrder)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    for (std::size_t n : {0, 1, 2, 17, 64}) {
        for (int numbers : {1, 3, 50, 0}) {
            Rows rows = NumberedRows(decoder, n, numbers, static_cast<unsigned>(n * 7 + numbers + 3));
            Rows byNumber;
            RowNoPlaces places;
            ASSERT_TRUE(VisitByRowNo(rows, [](const KJQOnedRowDecoder&) { return true; },
                                     [&](const VTRef<KJQOnedRowDecoder>& row) {
                                         byNumber.push_back(row);
                                         places.Add(static_cast<std::size_t>(&row - rows.data()));
                                     }));
            EXPECT_TRUE(places.Order(byNumber, rows)) << "n " << n << " numbers " << numbers;
            if (n < 2)
                continue;
            Rows swapped = rows;
            std::swap(swapped.front(), swapped.back());
            EXPECT_FALSE(places.Order(byNumber, swapped)) << "n " << n << " numbers " << numbers;
            EXPECT_FALSE(places.Order(byNumber, Rows(rows.begin(), rows.end() - 1)));
            // Numbers changed in place, which may or may not break the order.
            for (std::size_t k : {std::size_t{0}, n / 2, n - 1}) {
                const int saved = rows[k]->rowNo;
                for (int number : {INT_MIN, saved ^ 0x55, INT_MAX}) {
                    rows[k]->rowNo = number;
                    EXPECT_TRUE(!places.Order(byNumber, rows) || byNumber == StableByNumber(rows))
                        << "n " << n << " numbers " << numbers << " row " << k << " numbered " << number;
                }
                rows[k]->rowNo = saved;
            }
            EXPECT_TRUE(places.Order(byNumber, rows));
        }
    }
}

// A list past the keys' room is left to the caller, nothing visited.
TEST(OnedRowNumberOrder, LongerListIsLeftToTheCaller)
{
    KJQOnedDecoder decoder(nullptr, nullptr);
    const Rows rows = NumberedRows(decoder, kMostRowsByKey + 1, 3, 7);
    int visits = 0;
    EXPECT_FALSE(VisitByRowNo(rows, [](const KJQOnedRowDecoder&) { return true; },
                              [&visits](const VTRef<KJQOnedRowDecoder>&) { ++visits; }));
    EXPECT_EQ(visits, 0);
}

}  // namespace
