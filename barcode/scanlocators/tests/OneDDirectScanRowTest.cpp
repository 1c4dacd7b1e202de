/*
 * Paints run lists into single pixel rows and checks which six-run window the locator accepts as
 * matching a reference in row 0. Page holds the bitmap together with the description of that
 * reference; its Test method repaints row 2 and scans it with a new locator, so neither runs nor
 * locator state carry over between calls. Score recomputes the match score independently, and
 * tests assert it first to show that a hand-picked window lies in the band they are about. The
 * last tests call the ratio comparison and the comparison of the runs to the left directly.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTContourImg.h"
#include "scanlocators/KJQ1DDirectScanLocator.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

constexpr int kQuiet = 30;
constexpr int kWidth = 300;

// Reference runs bar first: 3, 3, 6, 3, 3, 6.
int g_reference[8] = {3, 3, 6, 3, 3, 6, 3, 3};

// Draws runs (bar first) on row from column kQuiet; returns the column
// after the last run.
int DrawRuns(cv::Mat& m, int row, const std::vector<int>& runs, int x = kQuiet)
{
    bool bar = true;
    for (int w : runs) {
        if (bar)
            m(cv::Rect(x, row, w, 1)).setTo(255);
        // Spaces only advance the column. The runs must fit in the row, because OpenCV throws when
        // a bar's rectangle leaves the matrix.
        x += w;
        bar = !bar;
    }
    // A list drawn on from here begins with a bar again, so the list before it needs an even
    // number of runs to keep the two apart.
    return x;
}

float Score(const std::vector<int>& window)
{
    // The reference sums to 24 and is scaled to the window's total, so only proportions count.
    // Pass exactly six non-zero runs: further ones would enter the total but not the comparison.
    const int total = std::accumulate(window.begin(), window.end(), 0);
    float sum = 0.0f;
    for (size_t i = 0; i < 6; ++i) {
        const float e = g_reference[i] * static_cast<float>(total) / 24.0f;
        // The smaller of the two quotients, so too wide and too narrow cost alike and a perfect
        // run gives 1. For {4, 2, 5, 4, 3, 6} the six values 0.75, 0.67, 0.83, 0.75, 1 and 1
        // average 0.83.
        sum += std::min(window[i] / e, e / window[i]);
    }
    return sum / 6.0f;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Page {
    // Row 0 holds the reference, with twelve (or referenceLeft) runs of 3 to
    // its left.
    explicit Page(int referenceLeft = 12) : bin(4, kWidth, CV_8U, cv::Scalar(0))
    {
        info.runWidths = g_reference;
        info.windowWidth = 24;
        info.firstRunIndex = 0;
        info.firstRunColour = 255;
        info.row = 0;
        // With twelve runs of 3 the reference starts at column 30 + 36 = 66.
        info.startX = DrawRuns(bin, 0, std::vector<int>(static_cast<size_t>(referenceLeft), 3));
        // The seventh run is a closing bar that ends the reference's last space.
        DrawRuns(bin, 0, {3, 3, 6, 3, 3, 6, 3}, info.startX);
    }
    // A row ending on a space gets a closing bar of 3, so that the space is
    // not lost in the quiet zone.
    bool Test(const std::vector<int>& runs, bool relaxed, int* range, int refStart = -1, int refEnd = -1,
              int* widths = nullptr, int xTo = kWidth - 1)
    {
        // Wipes the runs of the previous call, which would otherwise show through where the new
        // list is shorter or has spaces.
        bin.row(2).setTo(0);
        std::vector<int> drawn = runs;
        if (drawn.size() % 2 == 0)
            drawn.push_back(3);
        DrawRuns(bin, 2, drawn);
        VTContourImg image(MakeRef<VTMatrix>(bin));
        KJQ1DDirectScanLocator locator(&image, false, false);
        // The scan covers columns 0 to xTo inclusive. Leaving refStart and refEnd at -1 means that
        // no columns are preferred.
        return locator.IsScanRowSatisfyOneDCodeCharacter(2, 0, xTo, range, info, relaxed, widths, refStart, refEnd);
    }
    cv::Mat bin;
    OneDBaseLineSegmentsInfo info;
};

const std::vector<int> kExact = {3, 3, 6, 3, 3, 6};

}  // namespace

TEST(OneDDirectScanRow, RunCountsAndTheWidestRun)
{
    struct Case {
        const char* name;
        std::vector<int> runs;
        bool relaxed;
        bool match;
        int xTo = kWidth - 1;  // inside the closing bar: that run is left out
    };
    // Scores (0.5 + 0.67 + 0.33 + 0.5 + 0.67 + 1) / 6 = 0.61, between the two limits asserted
    // below, so the same runs pass relaxed and fail strict.
    const std::vector<int> weak = {6, 2, 2, 6, 2, 6};
    ASSERT_GE(Score(weak), 0.54f);
    ASSERT_LT(Score(weak), 0.64f);
    // The exact runs fill columns 30 to 53 and the closing bar 54 to 56. A scan ending at 50 cuts
    // the sixth run and leaves five, too few; one ending at 55 cuts only the closing bar and
    // leaves the six that are needed.
    const Case cases[] = {
        {"five runs", {3, 3, 6, 3, 3}, false, false},
        {"five runs, the sixth cut", kExact, false, false, kQuiet + 20},
        {"six runs, the seventh cut", kExact, false, true, kQuiet + 25},
        {"seven runs", Join({kExact, {3}}), false, true},
        {"a wide bar among the eight", Join({kExact, {60, 3, 3}}), false, false},
        {"narrow bars among the eight", Join({kExact, {6, 3, 3}}), false, true},
        {"weak, relaxed", weak, true, true},
        {"weak, strict", weak, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        int range[2] = {-1, -1}, widths[6] = {};
        EXPECT_EQ(page.Test(c.runs, c.relaxed, range, -1, -1, widths, c.xTo), c.match);
        if (c.match) {
            EXPECT_EQ(range[0], kQuiet);
            // Both ends of the range are inclusive: the exact window gives 30 and 30 + 24 - 1 =
            // 53.
            EXPECT_EQ(range[1], kQuiet + std::accumulate(c.runs.begin(), c.runs.begin() + 6, 0) - 1);
            EXPECT_EQ(std::vector<int>(widths, widths + 6), std::vector<int>(c.runs.begin(), c.runs.begin() + 6));
        }
    }
}

TEST(OneDDirectScanRow, WeakStrictMatchNeedsTheRunsToItsLeft)
{
    // At 0.83 the window is good enough to be considered in strict mode but not to stand alone.
    // The exact window of the test above matched with nothing to its left.
    const std::vector<int> fair = {4, 2, 5, 4, 3, 6};
    ASSERT_GE(Score(fair), 0.64f);
    ASSERT_LT(Score(fair), 0.85f);
    struct Case {
        const char* name;
        std::vector<int> left;  // runs before the window
        bool match;
        int referenceLeft = 12;  // runs before the reference window
    };
    // Both the number and the proportions of the runs to the left matter: ten are too few on
    // either side, and twelve with other proportions are refused as well.
    const Case cases[] = {{"twelve runs like the reference's", std::vector<int>(12, 3), true},
                          {"twelve runs unlike them", {9, 1, 9, 1, 9, 1, 9, 1, 9, 1, 9, 1}, false},
                          {"beside the quiet zone", {}, false},
                          {"ten runs only", std::vector<int>(10, 3), false},
                          {"ten before the reference", std::vector<int>(12, 3), false, 10},
                          {"none before the reference", std::vector<int>(12, 3), false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.referenceLeft);
        int range[2] = {-1, -1};
        EXPECT_EQ(page.Test(Join({c.left, fair}), false, range), c.match);
        if (c.match) {
            EXPECT_EQ(range[0], kQuiet + std::accumulate(c.left.begin(), c.left.end(), 0));
        }
    }
}

TEST(OneDDirectScanRow, TiesAndPositionPreference)
{
    Page page;
    int range[2] = {-1, -1};
    // Two exact windows: the left one wins unless the right one lies on the
    // reference columns.
    const std::vector<int> twice = Join({kExact, {3, 3}, kExact});
    // The first window takes 24 columns and the two runs between the windows 6, so the second
    // starts at 60.
    const int right = kQuiet + 24 + 6;
    ASSERT_TRUE(page.Test(twice, false, range));
    EXPECT_EQ(range[0], kQuiet);
    ASSERT_TRUE(page.Test(twice, false, range, right, right + 23));
    EXPECT_EQ(range[0], right);

    // 0.93 on the left, 0.90 on the reference columns: raised by 10 % the
    // right one wins.
    const std::vector<int> left = {4, 3, 5, 3, 3, 6}, onRef = {4, 2, 6, 3, 3, 6};
    // These assertions guard the premise: 0.93 beats 0.90 as it stands, but loses to 0.90 * 1.1 =
    // 0.99. If the run lists are changed, both must still hold or the range checks below prove
    // nothing.
    ASSERT_GT(Score(left), Score(onRef));
    ASSERT_GT(Score(onRef) * 1.1f, Score(left));
    // From 0.85 on the runs to the left are not needed; this window has only eight of them.
    ASSERT_GE(Score(onRef), 0.85f);
    const std::vector<int> row = Join({left, {3, 3}, onRef});
    ASSERT_TRUE(page.Test(row, false, range));
    EXPECT_EQ(range[0], kQuiet);
    ASSERT_TRUE(page.Test(row, false, range, right, right + 23));
    EXPECT_EQ(range[0], right);
    // Off the reference columns by more than a tenth of their span: no gain.
    ASSERT_TRUE(page.Test(row, false, range, right + 3, right + 23));
    // The start is 3 columns off while a tenth of the roughly 20 column span is about 2, so the
    // right window stays at 0.90 and the left one wins with 0.93.
    EXPECT_EQ(range[0], kQuiet);
}

TEST(OneDDirectScanRow, RowsOutsideTheImageAndClampedColumns)
{
    Page page;
    VTContourImg image(MakeRef<VTMatrix>(page.bin));
    KJQ1DDirectScanLocator locator(&image, false, false);
    int range[2] = {-1, -1};
    // Rows just above and just below the four-row image are refused even in relaxed mode.
    EXPECT_FALSE(locator.IsScanRowSatisfyOneDCodeCharacter(-1, 0, kWidth - 1, range, page.info, true, nullptr, -1, -1));
    EXPECT_FALSE(locator.IsScanRowSatisfyOneDCodeCharacter(4, 0, kWidth - 1, range, page.info, true, nullptr, -1, -1));
    // Columns beyond both borders are cut back to the image. Row 0 is the reference itself: six of
    // the narrow runs before it score only 0.72, so the exact window wins.
    ASSERT_TRUE(locator.IsScanRowSatisfyOneDCodeCharacter(0, -50, kWidth + 50, range, page.info, false, nullptr, -1, -1));
    EXPECT_EQ(range[0], page.info.startX);
}

TEST(OneDDirectScanRow, CloseRatioOfRunLists)
{
    const std::vector<int> a = {2, 4, 6}, doubled = {4, 8, 12, 99};
    // Only as many runs are compared as the first list has, so the trailing 99 plays no part; the
    // totals are passed in and leave it out too.
    EXPECT_FLOAT_EQ(KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(a, 12, doubled, 24), 1.0f);
    // The scaled runs are 2.4, 2.4 and 7.2 against 2, 4 and 6, which gives (0.83 + 0.6 + 0.83) /
    // 3, about 0.76.
    const std::vector<int> off = {4, 4, 12, 99};
    // Scaled by 12 / 20 the second run is 2.4 against 4.
    EXPECT_NEAR(KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(a, 12, off, 20),
                (std::min(2 / 2.4f, 2.4f / 2) + 4 / 2.4f * 0 + std::min(4 / 2.4f, 2.4f / 4) +
                 std::min(6 / 7.2f, 7.2f / 6)) / 3.0f,
                1e-5f);
    // The other way round the first list is the longer one and has no partner for its fourth run,
    // so the result is 0.
    EXPECT_EQ(KJQ1DDirectScanLocator::CalcOneDRatioRelationCloseRatioByVector(doubled, 24, a, 12), 0.0f);
}

TEST(OneDDirectScanRow, ReferenceReadOnceAgreesWithReadingItEachTime)
{
    // Rows 1 to 3 hold candidates: runs to the left of a window like the
    // reference's, some too few, some off in proportion.
    const std::vector<std::vector<int>> lefts = {std::vector<int>(12, 3), {3, 3, 3}, {6, 3, 9, 3, 6, 3, 9, 3, 6, 3, 9, 3}};
    const int window[8] = {3, 3, 6, 3, 3, 6, 3, 3};
    for (const int referenceLeft : {12, 4, 11}) {
        Page page(referenceLeft);
        int columns[4] = {0, 0, 0, 0};
        for (int row = 1; row < 4; ++row) {
            // The returned column is where the window starts; the call below passes the column
            // before it, from which the runs to the left are followed. Entry 0 stays unused, as
            // row 0 holds the reference.
            columns[row] = DrawRuns(page.bin, row, lefts[static_cast<size_t>(row - 1)]);
            DrawRuns(page.bin, row, {3, 3, 6, 3, 3, 6, 3}, columns[row]);
        }
        VTContourImg image(MakeRef<VTMatrix>(page.bin));
        KJQ1DDirectScanLocator kept(&image, false, false);
        // Has to be a named object that outlives both passes: the reference is kept for this
        // locator while it exists.
        const KJQ1DDirectScanLocator::OneReference reference(kept);
        // Twice over the rows: the second pass reads only what was kept.
        for (int pass = 0; pass < 2; ++pass)
            for (int row = 1; row < 4; ++row) {
                // A new locator without a kept reference reads row 0 again on each call and so
                // supplies the expected answer.
                KJQ1DDirectScanLocator fresh(&image, false, false);
                const bool expected = fresh.ExpandOneDComparedScope(page.info, row, columns[row] - 1, window, 24, 0);
                if (referenceLeft == 12 && row == 1) {
                    EXPECT_TRUE(expected);  // the kept reference is used, not only refused
                }
                EXPECT_EQ(kept.ExpandOneDComparedScope(page.info, row, columns[row] - 1, window, 24, 0), expected)
                    << "reference left " << referenceLeft << ", row " << row << ", pass " << pass;
            }
    }
}
