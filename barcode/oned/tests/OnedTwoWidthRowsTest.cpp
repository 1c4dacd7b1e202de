// Rows behind a short wide/narrow read: a row of a printed symbol keeps its
// narrow elements below its wide ones, bars and spaces apart; a row cut from
// a blurred symbol of finer bars calls narrow a blob as wide as a wide one.
#include <gtest/gtest.h>

#include <vector>

#include "oned/TwoWidthRows.h"

using namespace veltrosan::kjq;

namespace {

// Two ITF digits: start, one pair of digits (bars and spaces interleaved), stop.
const std::vector<int> kItfPair = {1, 1, 1, 1, 3, 1, 3, 3, 1, 1, 1, 1, 1, 3, 3, 1, 1};

TEST(OnedTwoWidthRows, OneRowWithTwoWidthsPerColourCarriesTheRead)
{
    // Rows of kItfPair in pixels: a printed symbol 2.6 pixels a module as
    // cut, the same with one narrow bar grown to a wide bar's width, one
    // narrow space grown to a wide space's width, and ink spread that makes
    // every bar wider than every space (still two widths per colour).
    const std::vector<int> printed = {2, 3, 2, 3, 8, 2, 8, 8, 3, 2, 3, 2, 3, 8, 8, 2, 3};
    const std::vector<int> barGrown = {2, 3, 8, 3, 8, 2, 8, 8, 3, 2, 3, 2, 3, 8, 8, 2, 3};
    const std::vector<int> spaceGrown = {2, 3, 2, 3, 8, 2, 8, 8, 3, 9, 3, 2, 3, 8, 8, 2, 3};
    const std::vector<int> inkSpread = {5, 1, 5, 1, 10, 1, 10, 4, 5, 1, 5, 1, 5, 4, 10, 1, 5};
    const struct {
        std::vector<std::vector<int>> rows;
        bool shown;
    } cases[] = {
        {{printed}, true},
        {{inkSpread}, true},
        {{barGrown}, false},
        {{spaceGrown}, false},
        {{barGrown, spaceGrown}, false},
        // One row of the symbol's own widths is enough.
        {{barGrown, printed, spaceGrown}, true},
        // Rows that cut the symbol into another number of runs say nothing.
        {{{2, 3, 2, 3, 8}}, false},
        {{{2, 3, 2, 3, 8}, printed}, true},
        {{}, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].shown, AnyRowShowsTwoWidths(kItfPair, cases[i].rows));
    }
}

TEST(OnedTwoWidthRows, ElementsOfNoWidthClassAreLeftOut)
{
    // Code 11 "1": start, gap, the character, gap, stop; a gap (0) may be as
    // wide as a wide space without breaking the row.
    const std::vector<int> modules = {1, 1, 3, 3, 1, 0, 3, 1, 1, 1, 3, 0, 1, 1, 3, 3, 1};
    const std::vector<int> wideGap = {3, 2, 8, 8, 3, 9, 8, 2, 3, 2, 8, 8, 3, 2, 8, 8, 3};
    const std::vector<int> wideNarrowSpace = {3, 2, 8, 8, 3, 2, 8, 9, 3, 2, 8, 2, 3, 2, 8, 8, 3};
    EXPECT_TRUE(AnyRowShowsTwoWidths(modules, {wideGap}));
    EXPECT_FALSE(AnyRowShowsTwoWidths(modules, {wideNarrowSpace}));
}

}  // namespace
