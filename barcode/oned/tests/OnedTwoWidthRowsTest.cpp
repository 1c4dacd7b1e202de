// Rows behind a short wide/narrow read: a row of a printed symbol keeps its
// narrow elements below its wide ones, bars and spaces apart, and its wide
// elements at least as dark (bars) or light (spaces) as its narrow ones; a
// row cut from a blurred symbol of finer bars calls narrow a blob as wide as
// a wide one, or calls wide a grey blob fainter than a narrow bar.
#include <gtest/gtest.h>

#include <vector>

#include "oned/TwoWidthRows.h"

using namespace veltrosan::kjq;

namespace {

// Two ITF digits: start, one pair of digits (bars and spaces interleaved), stop.
const std::vector<int> kItfPair = {1, 1, 1, 1, 3, 1, 3, 3, 1, 1, 1, 1, 1, 3, 3, 1, 1};

TwoWidthRow Widths(const std::vector<int>& widths)
{
    return TwoWidthRow{widths, {}};
}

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
        std::vector<TwoWidthRow> rows;
        bool shown;
    } cases[] = {
        {{Widths(printed)}, true},
        {{Widths(inkSpread)}, true},
        {{Widths(barGrown)}, false},
        {{Widths(spaceGrown)}, false},
        {{Widths(barGrown), Widths(spaceGrown)}, false},
        // One row of the symbol's own widths is enough.
        {{Widths(barGrown), Widths(printed), Widths(spaceGrown)}, true},
        // Rows that cut the symbol into another number of runs say nothing.
        {{Widths({2, 3, 2, 3, 8})}, false},
        {{Widths({2, 3, 2, 3, 8}), Widths(printed)}, true},
        {{}, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].shown, AnyRowShowsTwoWidths(kItfPair, cases[i].rows));
    }
}

TEST(OnedTwoWidthRows, WideElementsAreNoFainterThanNarrowOnes)
{
    const std::vector<int> widths = {2, 3, 2, 3, 8, 2, 8, 8, 3, 2, 3, 2, 3, 8, 8, 2, 3};
    // Grey extremes along the row: blurred print, where the narrow elements
    // lose contrast and the wide ones keep it; the same with noise of a few
    // levels; a row whose second wide bar is a grey blob (merged finer bars)
    // lighter than the narrow bars; one whose first wide space is a blob
    // darker than the narrow spaces.
    const std::vector<int> blurred = {40, 174, 40, 174, 0, 174, 0, 254, 81, 226, 80, 228, 81, 254, 0, 174, 80};
    const std::vector<int> noisy = {44, 178, 37, 171, 6, 170, 3, 250, 85, 229, 77, 232, 84, 251, 2, 178, 77};
    const std::vector<int> greyWideBar = {40, 174, 40, 174, 0, 174, 120, 254, 81, 226, 80, 228, 81, 254, 0, 174, 80};
    const std::vector<int> darkWideSpace = {40, 174, 40, 174, 0, 174, 0, 150, 81, 226, 80, 228, 81, 254, 0, 174, 80};
    const struct {
        std::vector<int> extremes;
        bool shown;
    } cases[] = {
        {blurred, true},
        {noisy, true},
        {greyWideBar, false},
        {darkWideSpace, false},
        // Without grey levels the widths alone decide.
        {{}, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].shown, AnyRowShowsTwoWidths(kItfPair, {TwoWidthRow{widths, cases[i].extremes}}));
    }
    // Left to the grey levels alone, a row whose narrow bar grew to a wide
    // bar's width still shows the read; its grey blob does not.
    const std::vector<int> barGrown = {2, 3, 8, 3, 8, 2, 8, 8, 3, 2, 3, 2, 3, 8, 8, 2, 3};
    EXPECT_TRUE(AnyRowShowsTwoWidths(kItfPair, {TwoWidthRow{barGrown, blurred}}, false));
    EXPECT_FALSE(AnyRowShowsTwoWidths(kItfPair, {TwoWidthRow{barGrown, blurred}}));
    EXPECT_FALSE(AnyRowShowsTwoWidths(kItfPair, {TwoWidthRow{barGrown, greyWideBar}}, false));
}

TEST(OnedTwoWidthRows, ElementsOfNoWidthClassAreLeftOut)
{
    // Code 11 "1": start, gap, the character, gap, stop; a gap (0) may be as
    // wide as a wide space without breaking the row.
    const std::vector<int> modules = {1, 1, 3, 3, 1, 0, 3, 1, 1, 1, 3, 0, 1, 1, 3, 3, 1};
    const std::vector<int> wideGap = {3, 2, 8, 8, 3, 9, 8, 2, 3, 2, 8, 8, 3, 2, 8, 8, 3};
    const std::vector<int> wideNarrowSpace = {3, 2, 8, 8, 3, 2, 8, 9, 3, 2, 8, 2, 3, 2, 8, 8, 3};
    EXPECT_TRUE(AnyRowShowsTwoWidths(modules, {Widths(wideGap)}));
    EXPECT_FALSE(AnyRowShowsTwoWidths(modules, {Widths(wideNarrowSpace)}));
}

TEST(OnedTwoWidthRows, SpacesOfABarsOnlyCodeStayBelowItsWideBars)
{
    // Industrial 2 of 5 "4": start bars 3 3 1, the digit's bars, stop bars
    // 3 1 3, a narrow space between every two bars. Ink spread may leave
    // the spaces as wide as the narrow bars or a little wider; a space as
    // wide as a wide bar (a Codabar wide space, say) breaks the row.
    std::vector<int> modules;
    for (int bar : {3, 3, 1, 1, 1, 3, 1, 3, 3, 1, 3}) {
        if (!modules.empty())
            modules.push_back(1);
        modules.push_back(bar);
    }
    std::vector<int> printed, wideSpace;
    for (size_t k = 0; k < modules.size(); ++k) {
        printed.push_back(k % 2 == 0 ? (modules[k] == 3 ? 8 : 3) : 4);
        wideSpace.push_back(printed.back());
    }
    wideSpace[7] = 8;
    EXPECT_TRUE(AnyRowShowsTwoWidths(modules, {Widths(printed)}));
    EXPECT_FALSE(AnyRowShowsTwoWidths(modules, {Widths(wideSpace)}));
}

}  // namespace
