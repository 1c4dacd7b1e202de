#include <gtest/gtest.h>

#include <vector>

#include "imaging/lines/ContourLineEnds.h"

using namespace veltrosan;

namespace {

constexpr int kPoints = 100;

VT_ContourLine Line(int start, int end)
{
    return VT_ContourLine(VTPoint_<int>(start, 0), VTPoint_<int>(end, 0), start, end, kPoints);
}

}  // namespace

TEST(ContourLineEnds, AnotherLinesEndWithinOneIndexIsNear)
{
    // A wrapping line (95 -> 4) and two plain ones; the first asks.
    const std::vector<VT_ContourLine> lines = {Line(10, 30), Line(31, 60), Line(95, 4)};
    const ContourLineEnds ends(lines, kPoints);
    const struct {
        int end;
        bool near;
    } cases[] = {
        {10, false},  // its own start only
        {30, true},   // the next line starts one further on
        {29, false},  // two before that start
        {5, true},    // beside the wrapping line's end
        {3, true},    // beside it on the other side
        {2, false},
        {96, true},  // beside the wrapping line's start
        {97, false},
        {0, false},  // ends compare as indexes, not round the contour
        {99, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ends.OtherEndNear(lines[0], c.end), c.near) << c.end;
    EXPECT_TRUE(ends.OtherEndNear(lines[1], 30));
    EXPECT_FALSE(ends.OtherEndNear(lines[1], 61));
}

TEST(ContourLineEnds, MovedAndDroppedLinesAreFollowed)
{
    std::vector<VT_ContourLine> lines = {Line(10, 30), Line(40, 60)};
    ContourLineEnds ends(lines, kPoints);
    EXPECT_FALSE(ends.OtherEndNear(lines[0], 31));

    // The second line grows back to 32: the first's end is beside it now.
    ends.Count(lines[1], -1);
    lines[1] = Line(32, 60);
    ends.Count(lines[1], 1);
    EXPECT_TRUE(ends.OtherEndNear(lines[0], 31));
    EXPECT_FALSE(ends.OtherEndNear(lines[0], 41));

    ends.Count(lines[1], -1);
    EXPECT_FALSE(ends.OtherEndNear(lines[0], 31));
}

TEST(ContourLineEnds, EndsAtEitherEdgeOfTheIndexesCount)
{
    // Lines that reach the last index and one laid past it.
    const std::vector<VT_ContourLine> lines = {Line(50, 99), Line(0, 20), Line(100, 101)};
    const ContourLineEnds ends(lines, kPoints);
    EXPECT_TRUE(ends.OtherEndNear(lines[1], 99));
    EXPECT_TRUE(ends.OtherEndNear(lines[0], 1));
    EXPECT_TRUE(ends.OtherEndNear(lines[0], 102));
    EXPECT_FALSE(ends.OtherEndNear(lines[0], 103));
    EXPECT_FALSE(ends.OtherEndNear(lines[1], -1));
}

// A kept table counted afresh for another contour keeps no ends of the
// lines before, wherever they lay.
TEST(ContourLineEnds, AResetTableAnswersAsAFreshOne)
{
    ContourLineEnds kept(std::vector<VT_ContourLine>{Line(-5, 30), Line(31, 120), Line(70, 71)}, kPoints);
    const std::vector<VT_ContourLine> lines = {Line(10, 20), Line(40, 60)};
    kept.Reset(lines, kPoints);
    const ContourLineEnds fresh(lines, kPoints);
    for (int end = -8; end <= 123; ++end)
        EXPECT_EQ(kept.OtherEndNear(lines[0], end), fresh.OtherEndNear(lines[0], end)) << end;
    EXPECT_TRUE(kept.OtherEndNear(lines[0], 41));
}
