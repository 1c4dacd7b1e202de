/*
 * Checks the arithmetic that matches measured bar widths in pixels against finder patterns given
 * in modules, where the unit is the number of pixels per module. The tests climb from the score of
 * one element to that of a whole pattern, then to the choice of a table row, and last to
 * MatchDatabarFindPattern, which also settles the reading direction and blends in a ratio score.
 * Expected values sit close to the limits, so a small change in rounding or tolerance shows up
 * here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "classification/DataBarPatternTables.h"
#include "localization/KJQCalculatorCommon.h"
#include "oned/OnedPattern.h"

namespace {

using namespace veltrosan::kjq;

// A finder table seen as a flat array: row i starts at rows + 5 * i. The count also tells the two
// tables apart when the expected value is worked out.
struct Table {
    const char* name;
    const int* rows;
    int count;
};

const Table kTables[] = {
    {"DataBar", &DATABAR_FINDER_PATTERNS[0][0], 9},
    {"Expanded", &DATABAR_EXPANDED_FINDER_PATTERNS[0][0], 6},
};

TEST(KJQCalculatorCommon, PatternScoreCarriesTheCoefficientAndRejectsElementsBeyondTolerance)
{
    // A 4-module element after a 2-module one is weighed with the 2's
    // coefficient 6: deviation 8 at unit 10 gives int((40 - 6)^2 / 40^2 x 100).
    const int pattern[2] = {2, 4};
    const int widths[2] = {20, 48};
    const int element = KJQCalculatorCommon::CalcuOneSegmentScore(40, 8, 6);
    EXPECT_EQ(element, 72);
    // Half the lowest element score plus half the mean, in integer steps: 72 / 2 + 86 / 2 = 36 +
    // 43 = 79.
    const int c = std::min(100, element) / 2 + ((100 + element) / 2) / 2;
    // Here 0.1 x 79 x 0.5 = 3.95, well below the cap of half of c, so the expected score is 75.05
    // truncated to 75.
    const double penalty = (1 + 9) / (10.0 * 10) * c * 0.5;
    EXPECT_EQ(KJQCalculatorCommon::CalcuFindPatternScore(10, widths, 2, pattern, nullptr),
              static_cast<int>(c - std::min(penalty, 0.5 * c)));

    // One element past its tolerance (0.7 unit for a 1-module element) zeroes
    // the whole pattern, however well the others match.
    const int finder[5] = {3, 8, 2, 1, 1};
    // At unit 10 the last element should be 10 px. 17 is off by exactly the allowed 7 and still
    // counts, 18 is off by 8.
    const int good[5] = {30, 80, 20, 10, 17};
    const int bad[5] = {30, 80, 20, 10, 18};
    EXPECT_GT(KJQCalculatorCommon::CalcuFindPatternScore(10, good, 5, finder, nullptr), 0);
    EXPECT_EQ(KJQCalculatorCommon::CalcuFindPatternScore(10, bad, 5, finder, nullptr), 0);
}

TEST(KJQCalculatorCommon, BestTableRowNeedsAScoreOfForty)
{
    // Unit 20 against the nine DataBar finders: only the first row scores at
    // all, 39 for the first widths and 42 once the narrow bar is 2 px wider.
    const int* table = &DATABAR_FINDER_PATTERNS[0][0];
    const int weak[5] = {42, 140, 24, 6, 18};
    const int fair[5] = {42, 140, 24, 8, 18};
    EXPECT_EQ(KJQCalculatorCommon::CalcuFindPatternScore(20, weak, 5, table, nullptr), 39);
    EXPECT_EQ(KJQCalculatorCommon::CalcuFindPatternScore(20, fair, 5, table, nullptr), 42);
    OnedPattern result;
    // A best score of 39 gives -1 and leaves result at score 0, so the near miss is not reported
    // through the output.
    EXPECT_EQ(KJQCalculatorCommon::CalculateFinderPattenCheckSum(table, 9, 20, weak, result), -1);
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(KJQCalculatorCommon::CalculateFinderPattenCheckSum(table, 9, 20, fair, result), 0);
    EXPECT_EQ(result.score, 42);
    // The result holds the row's widths in modules, not the measured pixels.
    EXPECT_TRUE(std::equal(table, table + 5, result.widths));
}

TEST(KJQCalculatorCommon, ElementWidthsFromPairSums)
{
    // The character 1 4 2 1 3 2 2 1 has pair sums 5 6 3 4 5 4 3 and 16 modules.
    const int sums[7] = {5, 6, 3, 4, 5, 4, 3};
    int elements[8] = {};
    const int shift = KJQCalculatorCommon::GetElementsWidths(sums, elements, 16, 4);
    const int expected[8] = {1, 4, 2, 1, 3, 2, 2, 1};
    EXPECT_EQ(shift, 7);
    EXPECT_TRUE(std::equal(expected, expected + 8, elements));
}

TEST(KJQCalculatorCommon, EveryFinderMatchesItselfForwardsAndReversed)
{
    for (const Table& table : kTables)
        for (int unit = 2; unit <= 6; ++unit)
            for (int i = 0; i < table.count; ++i)
                for (const bool even : {true, false}) {
                    const int* row = table.rows + 5 * i;
                    int forwards[5], backwards[5];
                    // The mirrored copy stands for the same finder scanned from the other end.
                    for (int k = 0; k < 5; ++k) {
                        forwards[k] = row[k] * unit;
                        backwards[4 - k] = row[k] * unit;
                    }
                    // In the six-row table a row yields two values by parity: row 2 gives 4 when
                    // even and 5 otherwise. In the nine-row table the value is the row itself.
                    const int expectedValue = table.count == 6 ? 2 * i + (even ? 0 : 1) : i;
                    for (const bool turn : {false, true}) {
                        OnedPattern result;
                        // Preset to the wrong answer, so the check passes only if the call writes
                        // the direction.
                        bool reversed = !turn;
                        ASSERT_TRUE(KJQCalculatorCommon::MatchDatabarFindPattern(
                            table.rows, table.count, unit, turn ? backwards : forwards, result, even, reversed))
                            << table.name << " " << i << " unit " << unit << (turn ? " reversed" : "");
                        EXPECT_EQ(reversed, turn);
                        EXPECT_EQ(result.value, expectedValue) << table.name << " " << i;
                        EXPECT_EQ(result.moduleSize, unit);
                        EXPECT_GT(result.score, 90) << table.name << " " << i << " unit " << unit;
                    }
                }
}

TEST(KJQCalculatorCommon, BarRatioScoreBlendsIntoTheMatch)
{
    // The ratio of the wide pair to the narrow pair scores 100 for 5..6, then
    // falls: 13/2 gives 91.67 (91 once truncated), 8/2 gives 80. It carries
    // 40 % of the finder's score, as FindFindPattern's previous score.
    struct Case {
        // Elements 1 and 2 are summed against elements 3 and 4: in the last case 80 + 20 over 15 +
        // 10 is a ratio of 4.
        int widths[5];
        int ratioScore;
    } cases[] = {
        {{30, 80, 20, 10, 10}, 100},  // 10 : 2
        {{10, 50, 80, 10, 10}, 91},   // 13 : 2
        {{30, 80, 20, 15, 10}, 80},   // 8 : 2 (a wide space of 1.5 units)
    };
    for (const Case& c : cases) {
        OnedPattern matched, direct;
        bool reversed = true;
        ASSERT_TRUE(KJQCalculatorCommon::MatchDatabarFindPattern(&DATABAR_FINDER_PATTERNS[0][0], 9, 10, c.widths,
                                                                 matched, true, reversed));
        EXPECT_FALSE(reversed);
        // The reference path: the ratio score is handed in directly, and score and value must
        // equal those of the full match.
        ASSERT_TRUE(KJQCalculatorCommon::FindFindPattern(&DATABAR_FINDER_PATTERNS[0][0], 9, 10, c.widths,
                                                         c.ratioScore, direct));
        EXPECT_EQ(matched.score, direct.score) << c.ratioScore;
        EXPECT_EQ(matched.value, direct.value);
    }
}

TEST(KJQCalculatorCommon, UnitBelowOneNeverMatches)
{
    // These widths would fit a unit of 1 perfectly, so the rejection comes from the unit of 0
    // alone.
    const int widths[5] = {3, 8, 2, 1, 1};
    OnedPattern result;
    bool reversed = false;
    EXPECT_EQ(KJQCalculatorCommon::CalcuFindPatternScore(0, widths, 5, DATABAR_FINDER_PATTERNS[0], nullptr), 0);
    EXPECT_FALSE(KJQCalculatorCommon::FindFindPattern(&DATABAR_FINDER_PATTERNS[0][0], 9, 0, widths, 100, result));
    EXPECT_FALSE(KJQCalculatorCommon::MatchDatabarFindPattern(&DATABAR_FINDER_PATTERNS[0][0], 9, 0, widths, result,
                                                              true, reversed));
    // Still -1 after two failed calls that were given this result, so a failure must not leave a
    // row behind.
    EXPECT_EQ(result.value, -1);
}

}  // namespace
