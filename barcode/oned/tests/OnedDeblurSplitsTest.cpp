/*
 * Drives the segment steps of the deblurring one at a time and checks the segment lists, counts
 * and positions they leave. The first test takes its segments from a rendered, blurred row. The
 * others build theirs by hand, many with Alternating, and set the public fields a step depends on
 * directly. Even indices are bars and odd ones spaces throughout, so a step that changes the list
 * must keep that parity. Searches over the darkness profile need SplitBarSegments to have run
 * first; the width filter and the level statistics need one extra segment behind the last real
 * one.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeblurRowFixtures.h"
#include "oned/OneD_Debluring.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDeblurSplits : public DeblurRowTest {};

// A one-module space between two bars that the blur merged into one bar
// segment: the gradient still turns twice inside it (both turns falling
// when the space no longer lightens), and the split restores the space.
TEST_F(OnedDeblurSplits, MergedThinSpaceIsFoundAndSplitBack)
{
    GreyRowOptions options;
    options.pixelsPerModule = 2.0;
    options.blurModules = 0.9;
    const GreyRow row = RenderGreyRow(m_dir, 20, "DEBLUR-42", options);
    ASSERT_TRUE(row.grey);
    OneD_Debluring d(row.grey);
    d.SplitBarSegments(false);
    // Segment positions count columns of the working image, which SplitBarSegments may have
    // rescaled, so the module and the rendered bounds are brought to that scale before they are
    // compared.
    const double px = options.pixelsPerModule * d.imageScale;
    // Run j lies between bounds[j] and bounds[j + 1], so the list has one entry more than there
    // are runs.
    std::vector<double> bounds{row.firstBarColumn * d.imageScale};
    for (int r : row.moduleRuns)
        bounds.push_back(bounds.back() + r * px);

    int found = 0;
    // Stopping before the last entry keeps the closing segment out and makes segments[i + 1], read
    // further down, exist for the last bar too.
    for (size_t i = 0; i + 1 < d.segments.size(); i += 2) {
        // A bar segment with the whole space run j inside it.
        std::vector<size_t> inside;
        // Odd runs are spaces. Both edges must lie half a module or more inside the segment, so a
        // space that merely touches its border does not count; endPos is the last column included,
        // hence the + 1.
        for (size_t j = 1; j + 1 < row.moduleRuns.size(); j += 2)
            if (bounds[j] >= d.segments[i].startPos + 0.5 * px &&
                bounds[j + 1] <= d.segments[i].endPos + 1 - 0.5 * px)
                inside.push_back(j);
        // Two swallowed spaces would need five pieces, and the checks below expect exactly three.
        if (inside.size() != 1 || row.moduleRuns[inside[0]] != 1)
            continue;
        const size_t j = inside[0];
        // The split works on a copy, so d.segments still holds the uncut list to compare with.
        std::vector<Bar> bars = d.segments;
        Bar& merged = bars[i];
        merged.moduleSize = px;
        merged.rightEdge = merged.endPos + 1;
        int first = -1;
        int second = -1;
        // A merged bar without two turns is passed over here; the count after the loop makes sure
        // that at least one was really checked.
        if (!d.SeekTooBigSegSplitPos(merged, 0.2f, first, second, 4.0f))
            continue;
        ++found;
        // The turns are the falling edge into the space and the rising one out.
        EXPECT_NEAR(first + 1, bounds[j], px) << "segment " << i;
        EXPECT_NEAR(second + 1, bounds[j + 1], px) << "segment " << i;
        // The call below passes just the list and an index, so the cut positions have to travel in
        // the segment itself.
        merged.hasSplitPos = true;
        merged.splitPosA = first;
        merged.splitPosB = second;
        d.SplitTooBigSegment(bars, static_cast<int>(i));
        // One bar becomes bar, space, bar. The list grows by two, which keeps bars on even indices
        // and moves the old neighbour from i + 1 to i + 3.
        ASSERT_EQ(bars.size(), d.segments.size() + 2);
        EXPECT_EQ(bars[i + 1].barSize, row.moduleRuns[j]) << "segment " << i;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_TRUE(bars[i + k].splitPiece);
        EXPECT_EQ(bars[i].startPos, d.segments[i].startPos);
        EXPECT_EQ(bars[i + 2].endPos, d.segments[i].endPos);
        EXPECT_EQ(bars[i + 3].startPos, d.segments[i + 1].startPos);
        // A bar's darkest column is not the lightest of the space between.
        EXPECT_GT(bars[i].peakLevel, bars[i + 1].peakLevel);
    }
    EXPECT_GT(found, 0) << "no merged thin space with turns";

    // A flat segment has no turns.
    Bar bar;
    bar.startPos = 2;
    bar.endPos = 30;
    int first = -1;
    int second = -1;
    OneD_Debluring blank(MakeRef<VTMatrix>(10, 40, CV_8UC1, 255, true));
    blank.SplitBarSegments(false);
    EXPECT_FALSE(blank.SeekTooBigSegSplitPos(bar, 0.2f, first, second, 4.0f));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
}

// Gives touching segments without a closing one; callers that need that append it. Positions are
// inclusive while edges are half-open: with width 30, segment 1 has positions 30 to 59 and edges
// 30 and 60. The module size stays 6 whatever the width, so that segment is five modules wide.
std::vector<Bar> Alternating(int count, int width)
{
    std::vector<Bar> bars(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bars[i].startPos = i * width;
        bars[i].endPos = (i + 1) * width - 1;
        bars[i].leftEdge = bars[i].startPos;
        bars[i].rightEdge = bars[i].endPos + 1;
        bars[i].moduleSize = 6.0;
        bars[i].barSize = 1;
    }
    return bars;
}

TEST(OnedDeblurEvenSplit, PieceCountsKeepBarsAndSpacesAlternating)
{
    struct Case {
        int modules;
        int columns;
        int pieces;  // 1: left whole
    };
    // The pieces replace a segment of one kind and must begin and end with that kind, so their
    // number is odd: 4 modules give 3 pieces, 6 give 5, and 1 or 2 are raised to 3. Five pieces do
    // not fit into 4 columns, so that segment stays whole.
    const Case cases[] = {{1, 30, 3}, {2, 30, 3}, {4, 30, 3}, {5, 30, 5}, {7, 35, 7}, {6, 31, 5}, {5, 4, 1}};
    OneD_Debluring d(MakeRef<VTMatrix>(4, 4, CV_8UC1, 255, true));
    for (const Case& c : cases) {
        std::vector<Bar> bars = Alternating(3, c.columns);
        // The piece count follows computedBarSize; barSize is 1 in every case here.
        bars[1].computedBarSize = c.modules;
        d.AverageSplitTooBigSegment(bars, 1);
        ASSERT_EQ(bars.size(), static_cast<size_t>(2 + c.pieces)) << c.modules << " in " << c.columns;
        if (c.pieces == 1)
            continue;
        // Together the pieces cover exactly the old columns. With 31 columns in 5 pieces the
        // widths cannot all be equal, yet no column may be lost or used twice.
        EXPECT_EQ(bars[1].startPos, c.columns);
        EXPECT_EQ(bars[static_cast<size_t>(c.pieces)].endPos, 2 * c.columns - 1);
        for (int k = 1; k <= c.pieces; ++k) {
            const Bar& piece = bars[static_cast<size_t>(k)];
            EXPECT_EQ(piece.barSize, 1);
            EXPECT_TRUE(piece.splitPiece);
            EXPECT_GE(piece.endPos, piece.startPos) << c.modules << " piece " << k;
            EXPECT_EQ(piece.origStartPos + 1, piece.startPos);
            if (k > 1) {
                EXPECT_EQ(piece.startPos, bars[static_cast<size_t>(k - 1)].endPos + 1);
            }
        }
    }
}

TEST(OnedDeblurCountChanges, RefusedChangesLeaveTheSegmentAlone)
{
    OneD_Debluring d(MakeRef<VTMatrix>(4, 4, CV_8UC1, 255, true));
    struct Case {
        const char* name;
        int barSize;
        double edgeModules;  // edge width in modules
        bool raise;
        bool locked;
        bool force;
        bool ambiguousNeighbour;
        bool changed;
        int newSize;
        int secondSize;
    };
    // A count never drops to 0, even when forced, and a locked segment keeps its 2 against force
    // as well. Without force a change needs support, either from the measured width or from a
    // neighbour with a second count. The forced raise remembers the old count in altBarSize; the
    // raise beside the ambiguous neighbour leaves it at 0.
    const Case cases[] = {
        {"lower to nothing", 1, 1.0, false, false, true, false, false, 1, 0},
        {"lower to one while locked", 2, 1.0, false, true, true, false, false, 2, 0},
        {"lower supported by the width", 2, 1.1, false, false, false, false, true, 1, 0},
        {"raise unsupported", 1, 1.0, true, false, false, false, false, 1, 0},
        {"raise forced keeps the old count second", 1, 1.0, true, false, true, false, true, 2, 1},
        {"raise beside an ambiguous neighbour", 1, 1.0, true, false, false, true, true, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<Bar> bars = Alternating(3, 12);
        Bar& b = bars[1];
        b.barSize = c.barSize;
        // Width and edges are set apart from each other: in the third case width is 12 for a count
        // of 2, while the edges are 6.6 columns apart, close to one module.
        b.width = static_cast<float>(c.barSize * 6);
        b.rightEdge = b.leftEdge + c.edgeModules * 6.0;
        b.minSizeLocked = c.locked;
        if (c.ambiguousNeighbour)
            bars[0].altBarSize = 2;
        const bool changed =
            d.AdjustMsTooSmallBigSegment(c.raise, !c.raise, bars, 1, c.barSize, false, true, c.force, 0.2f, 4.0f);
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(b.barSize, c.newSize) << c.name;
        EXPECT_EQ(b.altBarSize, c.secondSize) << c.name;
        EXPECT_EQ(b.lastSizeChange, c.changed ? (c.raise ? 1 : -1) : 0) << c.name;
    }
}

}  // namespace

namespace {

// An over-wide segment (a quiet zone or text taken into the row) is cut off
// with everything on its far side; the row keeps starting and ending with a
// bar, and every surviving segment carries the module size.
TEST(OnedDeblurWidthFilter, OverWideSegmentsAreCutOffWithTheirFarSide)
{
    struct Case {
        int count;
        int wide;  // index of the over-wide segment, -1 none
        int kept;
        int firstKept;  // original index of the first kept segment
        std::uint64_t target;
    };
    // A cut on a bar takes the adjoining space too: wide bar 4 of 21 removes 0 to 5 and leaves 15,
    // wide space 3 removes 0 to 3 and leaves 17. On the right, bar 16 and space 15 both leave 0 to
    // 14. The 61 segments cut to 59 end with the same target as 59 uncut ones.
    const Case cases[] = {
        {21, 4, 15, 6, 0}, {21, 3, 17, 4, 0}, {21, 16, 15, 0, 0}, {21, 15, 15, 0, 0}, {19, -1, 19, 0, 2},
        {59, -1, 59, 0, 160}, {61, 60 - 1, 59, 0, 160},
    };
    for (const Case& c : cases) {
        OneD_Debluring d(MakeRef<VTMatrix>(4, 4, CV_8UC1, 255, true));
        d.segments = Alternating(c.count, 6);
        for (int i = 0; i < c.count; ++i)
            d.segments[static_cast<size_t>(i)].origStartPos = i;  // marks the original index
        // The edges stay as they were, so the filter has to notice the width from the positions,
        // 206 columns against 6.
        if (c.wide >= 0)
            d.segments[static_cast<size_t>(c.wide)].endPos += 200;
        Bar sentinel;
        sentinel.leftEdge = d.segments.back().endPos;
        d.segments.push_back(sentinel);
        // Alternating set a module size of 6, so finding 3 afterwards proves that the filter wrote
        // it.
        d.FilterInvalidWidthSegment(3.0f);
        ASSERT_EQ(RealSegments(d), c.kept) << c.count << " wide " << c.wide;
        EXPECT_EQ(d.segments.front().origStartPos, c.firstKept) << c.count << " wide " << c.wide;
        for (int i = 0; i < c.kept; ++i)
            EXPECT_DOUBLE_EQ(d.segments[static_cast<size_t>(i)].moduleSize, 3.0) << c.count << " wide " << c.wide;
        // After a cut on the right the closing segment must follow the new last bar.
        EXPECT_DOUBLE_EQ(d.segments.back().leftEdge, d.segments[static_cast<size_t>(c.kept - 1)].endPos);
        EXPECT_EQ(d.targetFormat, c.target) << c.count << " wide " << c.wide;
    }
}

}  // namespace

namespace {

TEST(OnedDeblurWidths, NearestCountsPreferTheSmallerOnATie)
{
    struct Case {
        float width;
        bool wideNarrow;
        int maxCount;
        int count;
    };
    // With a module of 6, a width of 9 is 1.5 modules and gives 1, while 9.1 gives 2. Results stay
    // between 1 and the given maximum, and 60 stops at 8 although 12 is allowed; a maximum of 0
    // gives 0. In two-width mode the answer is 1 or 3, changing at two modules, 12.
    const Case cases[] = {
        {6.0f, false, 4, 1},  {9.0f, false, 4, 1},  {9.1f, false, 4, 2}, {15.0f, false, 4, 2}, {30.0f, false, 4, 4},
        {30.0f, false, 8, 5}, {60.0f, false, 12, 8}, {2.0f, false, 4, 1}, {6.0f, false, 0, 0},  {11.9f, true, 4, 1},
        {12.0f, true, 4, 3},  {40.0f, true, 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneD_Debluring::GetSegmentBarSize(c.width, 6.0f, c.wideNarrow, c.maxCount), c.count)
            << c.width << (c.wideNarrow ? " two-width" : "");
    EXPECT_EQ(OneD_Debluring::GetSegmentBarSize(6.0f, 0.0f, false, 4), 0);
}

// Profile: light, then two dark blocks of 6 columns with the same
// darkness; the window search takes the leftmost and fails past the end.
TEST(OnedDeblurWidths, WindowSearchKeepsTheLeftmostAndFailsPastTheEnd)
{
    auto image = MakeRef<VTMatrix>(12, 60, CV_8UC1, 250, true);
    for (int y = 0; y < 12; ++y)
        for (int x : {10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27})
            image->GetMat().at<unsigned char>(y, x) = 20;
    OneD_Debluring d(image);
    d.SplitBarSegments(false);
    // A length of 60 means the image was not rescaled, so the columns below are those painted
    // above.
    ASSERT_EQ(d.profileLength, 60);
    // The window is two modules of 3, six columns, and the result is its centre: start 10 plus
    // half the window.
    EXPECT_DOUBLE_EQ(d.findBarCenter(3.0, 2, 0.0, 40.0, true), 10.0 + 3.0);
    EXPECT_DOUBLE_EQ(d.findBarCenter(3.0, 2, 20.0, 40.0, true), 22.0 + 3.0);
    // The lightest window of one module between the blocks.
    EXPECT_DOUBLE_EQ(d.findBarCenter(3.0, 1, 14.0, 28.0, false), 16.0 + 1.5);
    EXPECT_DOUBLE_EQ(d.findBarCenter(3.0, 2, 60.0, 70.0, true), -1.0);
    EXPECT_DOUBLE_EQ(d.findBarCenter(3.0, 2, 0.0, -5.0, true), -1.0);

    // Levels are darkness, 255 minus the grey value: 20 becomes 235 and 250 becomes 5. A range
    // reaching column 60, one past the profile, gives 0 instead of a partial mean.
    EXPECT_FLOAT_EQ(d.GetSegmentHistAverVal(10, 15), 235.0f);
    EXPECT_FLOAT_EQ(d.GetSegmentHistAverVal(16, 19), 5.0f);
    EXPECT_FLOAT_EQ(d.GetSegmentHistAverVal(50, 60), 0.0f);

    Bar bar;
    bar.startPos = 10;
    bar.endPos = 15;
    d.blackWhiteAmend = 2.0f;
    // Columns 10 to 15 are six wide; the amendment of 2 adds one column to a bar and takes one
    // from a space, and is left out when the last flag is false.
    EXPECT_FLOAT_EQ(d.CalcSegWidthByMG(bar, true, true), 7.0f);
    EXPECT_FLOAT_EQ(d.CalcSegWidthByMG(bar, false, true), 5.0f);
    EXPECT_FLOAT_EQ(d.CalcSegWidthByMG(bar, false, false), 6.0f);
    d.maxSpaceModules = 2;
    // Thirty columns are five modules, which the space limit cuts to 2; with the last flag set
    // that limit does not apply.
    EXPECT_EQ(d.CalcSegmentBarSize(bar, 30.0f, 6.0f, false, false), 2);
    EXPECT_EQ(bar.computedBarSize, 2);
    EXPECT_EQ(d.CalcSegmentBarSize(bar, 30.0f, 6.0f, false, true), 4);
}

}  // namespace

namespace {

TEST(OnedDeblurLevelLists, GapAveragesPeaksAndRangeMeans)
{
    std::vector<float> averages;
    CalcGradAver({{1, 2, 3}, {1, 2, 3, 50, 60}, {}}, averages);
    // The 2.0 is the mean of 1, 2 and 3, so the large 50 and 60 have no part in it; a list of
    // three or none gives -1.
    EXPECT_EQ(averages, (std::vector<float>{-1.0f, 2.0f, -1.0f}));

    const std::vector<float> gaps{1, 9, 3, 9, 2};
    EXPECT_EQ(SeekGradPeakPos(gaps, 0, 4, 5.0f), 1);   // first of two equal gaps
    EXPECT_EQ(SeekGradPeakPos(gaps, 2, 10, 5.0f), 3);  // range clipped to the list
    // The gap must exceed the threshold; equal to it is not enough.
    EXPECT_EQ(SeekGradPeakPos(gaps, 0, 4, 9.0f), -1);
    EXPECT_EQ(SeekGradPeakPos({}, 0, 4, 0.0f), -1);

    const std::vector<std::pair<int, float>> levels{{0, 10}, {2, 20}, {4, 30}, {6, 40}, {8, 50}};
    // The limits are fractions of the list length, here 5, and the upper position is included; an
    // end beyond the list is clipped.
    EXPECT_FLOAT_EQ(CalcRangeAverVal(levels, 0.0f, 0.4f), 20.0f);  // positions 0..2
    EXPECT_FLOAT_EQ(CalcRangeAverVal(levels, 0.8f, 2.0f), 50.0f);
    EXPECT_FLOAT_EQ(CalcRangeAverVal({}, 0.0f, 1.0f), -1.0f);
}

// Bar levels sorted by darkness; one-module bars of a blurred row stay pale.
TEST(OnedDeblurLevelLists, BarLevelShapes)
{
    OneD_Debluring d(MakeRef<VTMatrix>(4, 4, CV_8UC1, 255, true));
    d.segments = Alternating(9, 6);
    const float levels[9] = {200, 30, 120, 20, 210, 25, 205, 40, 125};
    for (int i = 0; i < 9; ++i)
        d.segments[static_cast<size_t>(i)].peakLevel = levels[i];
    // This closing segment would sit at odd index 9; the four space levels below show that it is
    // not counted.
    d.segments.push_back(Bar());
    d.StatsticBlackWhiteSegmentPeakVals();
    ASSERT_EQ(d.barLevels.size(), 5u);
    ASSERT_EQ(d.spaceLevels.size(), 4u);
    EXPECT_EQ(d.barLevels.front(), (std::pair<int, float>{2, 120.0f}));
    EXPECT_EQ(d.barLevels.back(), (std::pair<int, float>{4, 210.0f}));
    EXPECT_EQ(d.spaceLevels.front(), (std::pair<int, float>{3, 20.0f}));
    // One jump of 75 between near-equal groups: two classes of bars.
    EXPECT_TRUE(d.SegBs1AndBs234similar());
    EXPECT_TRUE(d.SegBs1AndBs234GrayObviousDiff());

    // All bars alike and pale: no class difference to read.
    for (int i = 0; i < 9; i += 2)
        d.segments[static_cast<size_t>(i)].peakLevel = 120.0f + i;
    // The level lists hold copies, so they must be rebuilt after the segments change.
    d.StatsticBlackWhiteSegmentPeakVals();
    EXPECT_FALSE(d.SegBs1AndBs234similar());
    EXPECT_FALSE(d.SegBs1AndBs234GrayObviousDiff());
    // Alike and dark: the difference is obvious enough to trust the counts.
    for (int i = 0; i < 9; i += 2)
        d.segments[static_cast<size_t>(i)].peakLevel = 200.0f + i;
    d.StatsticBlackWhiteSegmentPeakVals();
    // The steps between the bars are 2 as before, so the darkness alone turns the answer.
    EXPECT_TRUE(d.SegBs1AndBs234GrayObviousDiff());
}

}  // namespace
