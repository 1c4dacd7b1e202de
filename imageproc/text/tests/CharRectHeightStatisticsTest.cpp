/*
 * Checks the height statistics from the bottom up: peak search over a plain array, tolerances that
 * depend on the height, then two functions that work on rectangles. The rectangle tests hand over
 * pointers into local vectors, so those must stay alive and unresized during the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "falvex/CharRectHeightStatistics.h"

using namespace veltrosan;

namespace {

TEST(CharRectHeightStatistics, SeekPeakValue)
{
    struct Case {
        std::vector<int> values;
        // A peak is (index, value). A plateau reports its first index, so {0, 3, 3, 1} gives (1,
        // 3). A rise up to the last element counts, but a high first element, like the 5, does
        // not.
        std::vector<std::pair<int, int>> peaks;
    } cases[] = {{{0, 3, 3, 1}, {{1, 3}}}, {{0, 1, 2}, {{2, 2}}}, {{5, 1, 4, 2, 2, 6}, {{2, 4}, {5, 6}}}};
    for (Case& c : cases) {
        // The stale pair shows that a call replaces old contents; with a single value, further
        // down, it must survive.
        std::vector<std::pair<int, int>> peaks{{9, 9}};
        SeekPeakValue(c.values.data(), static_cast<int>(c.values.size()), peaks);
        EXPECT_EQ(peaks, c.peaks);
    }
    int one[1] = {7};
    std::vector<std::pair<int, int>> kept{{9, 9}};
    SeekPeakValue(one, 1, kept);
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{9, 9}}));
}

TEST(CharRectHeightStatistics, Tolerances)
{
    const std::pair<int, float> deltas[] = {{-1, 0}, {0, 1}, {7, 1}, {8, 2}, {15, 2}, {16, 3.2f},
                                            {49, 9.8f}, {50, 10}, {60, 10}, {100, 15}};
    for (auto c : deltas)
        EXPECT_FLOAT_EQ(EstimateHeightDelta(c.first), c.second) << c.first;
    // The gap is not monotonic: 49 gives 14.7 (factor 0.3), but 50 only 10 (factor 0.2).
    const std::pair<int, float> gaps[] = {{-1, 0}, {20, 6}, {49, 14.7f}, {50, 10}, {99, 19.8f}, {100, 16}};
    for (auto c : gaps)
        EXPECT_FLOAT_EQ(EstimateHeightGap(c.first), c.second) << c.first;
    EXPECT_TRUE(IsAroundHalf(10, 20, 0.01f));
    EXPECT_TRUE(IsAroundHalf(12, 20, 0.17f));
    EXPECT_FALSE(IsAroundHalf(14, 20, 0.17f));
}

TEST(CharRectHeightStatistics, PeakHeightOfRects)
{
    auto peakOf = [](const std::vector<std::pair<int, int>>& heightCounts) {
        std::vector<VTRect_<int>> rects;
        for (auto hc : heightCounts)
            for (int k = 0; k < hc.second; ++k)
                rects.emplace_back(0, 0, 10, hc.first);
        // Filled in a second pass, because emplace_back may reallocate rects and invalidate
        // earlier pointers.
        std::vector<VTRect_<int>*> ptrs;
        for (VTRect_<int>& r : rects)
            ptrs.push_back(&r);
        std::vector<std::pair<int, int>> peaks;
        return StatisticPeakHeightOfRects(ptrs, peaks);
    };
    EXPECT_EQ(peakOf({}), -1);
    EXPECT_EQ(peakOf({{20, 5}, {30, 5}}), -1);  // equally strong and 10 apart (tolerance 3)
    // one height dominates: its smoothed plateau starts one below it
    EXPECT_EQ(peakOf({{20, 9}, {30, 2}}), 19);
    EXPECT_EQ(peakOf({{20, 2}, {30, 9}}), 29);
}

TEST(CharRectHeightStatistics, AverageHeightOfCurType)
{
    std::vector<VTRect_<int>> rects = {{0, 0, 10, 20}, {0, 0, 10, 20}, {0, 0, 10, 21}, {0, 0, 10, 30}};
    std::vector<VTCharRectInfoStruct> infos(rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
        infos[i].rect = &rects[i];
    std::vector<int> ids = {0, 1, 2, 3}, rejected;
    // Height 30 is moved out of ids; 20, 20 and 21 average 20.33, returned as 20.
    EXPECT_EQ(CalcAverageHeightOfCurType(infos, ids, rejected), 20);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rejected, std::vector<int>{3});
    std::vector<int> none, noneRejected;
    EXPECT_EQ(CalcAverageHeightOfCurType(infos, none, noneRejected), 0);
}

}  // namespace
