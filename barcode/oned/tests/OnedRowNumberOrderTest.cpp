// The by-number order of rows taken by key against std::stable_sort.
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
                Rows expected;
                for (const auto& row : rows)
                    if (taken(*row))
                        expected.push_back(row);
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const VTRef<KJQOnedRowDecoder>& a, const VTRef<KJQOnedRowDecoder>& b) {
                                     return a->rowNo < b->rowNo;
                                 });
                Rows visited;
                ASSERT_TRUE(VisitByRowNo(rows, taken, [&visited](const VTRef<KJQOnedRowDecoder>& row) {
                    visited.push_back(row);
                }));
                EXPECT_EQ(visited, expected) << "n " << n << " numbers " << numbers << " every " << every;
            }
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
