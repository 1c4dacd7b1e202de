/*
 * Tests the parts of the finder pattern search one by one on hand-made input instead of rendered
 * symbols. The five-run ratio test and the ordering of three patterns are static and work on plain
 * values, while the cross checks measure a painted pattern. The consensus and lost-pattern tests
 * fill the finder's own candidate and point lists, so each result there depends on what was added
 * before the call.
 */
#include <gtest/gtest.h>

#include "QrTestImages.h"
#include "twod/detector/FinderPatternFinder.h"

using namespace zxing::qrcode;
using veltrosan::MakeRef;
using veltrosan::VTRef;

namespace {

VTRef<FinderPattern> At(float x, float y, float size = 4.0f)
{
    return MakeRef<FinderPattern>(x, y, FinderPattern::ModuleSizes{size, size}, -1, false);
}

}  // namespace

TEST(QRFinderCrossCheck, FiveRunTest)
{
    struct Case {
        int counts[5];
        bool passes;
    };
    const Case cases[] = {
        {{4, 4, 12, 4, 4}, true},
        {{3, 5, 11, 4, 4}, true},
        {{4, 0, 12, 4, 4}, false},   // a missing run
        {{13, 4, 12, 4, 4}, false},  // outer run longer than the core
        {{4, 4, 4, 4, 4}, false},    // core far too thin
    };
    for (const Case& c : cases) {
        // Starting at (5, 5) shows that a missing run really writes the pair (-1, 0) and does not
        // merely return false.
        std::pair<float, float> result(5.0f, 5.0f);
        EXPECT_EQ(c.passes, FinderPatternFinder::foundPatternCross(c.counts, &result)) << c.counts[1];
        if (!c.passes && c.counts[1] == 0) {
            EXPECT_EQ(-1.0f, result.first);
            EXPECT_EQ(0.0f, result.second);
        }
        if (c.passes) {
            EXPECT_GE(result.second, 0.65f);
        }
    }
    // Core shares at the edges of the accepted band: 0.328 and 0.528 of the total.
    const int low[5] = {500, 500, 656, 172, 172};
    const int high[5] = {236, 236, 1056, 236, 236};
    std::pair<float, float> result;
    // Both rows sum to 2000, so 656 and 1056 give the two shares. The return value is not tested,
    // because only the share check matters here and the low row's other runs are uneven.
    FinderPatternFinder::foundPatternCross(low, &result);
    EXPECT_NE(-1.0f, result.first) << "share 0.328 must pass the share check";
    FinderPatternFinder::foundPatternCross(high, &result);
    EXPECT_NE(-1.0f, result.first) << "share 0.528 must pass the share check";
}

TEST(QRFinderCrossCheck, OrderBestPatternsPutsTheCornerInTheMiddle)
{
    // The sides are 80, 80 and about 113, so tl lies opposite the longest one and belongs in the
    // middle. Length alone cannot tell bl from tr, yet every input order must give the same ends.
    auto bl = At(10, 90), tl = At(10, 10), tr = At(90, 10);
    const std::vector<std::vector<VTRef<FinderPattern>>> orders = {{bl, tl, tr}, {tl, bl, tr}, {tr, bl, tl},
                                                                    {tl, tr, bl}, {bl, tr, tl}, {tr, tl, bl}};
    for (const auto& order : orders) {
        auto ordered = FinderPatternFinder::orderBestPatterns(order);
        ASSERT_EQ(3u, ordered.size());
        EXPECT_EQ(bl.get(), ordered[0].get());
        EXPECT_EQ(tl.get(), ordered[1].get());
        EXPECT_EQ(tr.get(), ordered[2].get());
    }
}

TEST(QRFinderCrossCheck, CrossChecksOnAPaintedPattern)
{
    auto image = qrtest::BlankImage(100, 100);
    qrtest::PaintFinder(*image, 30, 30, 4);  // centre at (44, 44)
    FinderPatternFinder finder(image, false);
    float centre = 0.0f;
    std::pair<float, float> result;
    // At 4 pixels per module the core is 12 long and the whole pattern 28, the two sizes passed
    // here.
    ASSERT_TRUE(finder.crossCheckVertical(44, 44, 12, 28, centre, true, &result));
    EXPECT_NEAR(44.0f, centre, 0.5f);
    EXPECT_NEAR(4.0f, result.first, 0.01f);
    ASSERT_TRUE(finder.crossCheckHorizontal(44, 44, 12, 28, centre, &result));
    EXPECT_NEAR(44.0f, centre, 0.5f);
    EXPECT_TRUE(finder.crossCheckDiagonal(44, 44, 12, 28));
    // A very different expected size fails: 40% off for the vertical check.
    EXPECT_FALSE(finder.crossCheckVertical(44, 44, 12, 50, centre, true, nullptr));
    // The pattern measures 28, so an expected 36 is 8 off, about 22 percent. That is enough for
    // the horizontal check to refuse, while the vertical case above is 22 off 50, or 44 percent.
    EXPECT_FALSE(finder.crossCheckHorizontal(44, 44, 12, 36, centre, nullptr));
    EXPECT_FALSE(finder.crossCheckDiagonal(44, 44, 12, 200));
    // Away from the pattern.
    EXPECT_FALSE(finder.crossCheckVertical(10, 10, 12, 28, centre, true, nullptr));

    EXPECT_TRUE(finder.isBlackBlockOneLine(30, 31, 28));   // the top ring row
    EXPECT_FALSE(finder.isBlackBlockOneLine(30, 35, 28));  // crosses the light ring
    // Rows end at 99, so this line lies outside the image.
    EXPECT_FALSE(finder.isBlackBlockOneLine(30, 100, 28));
}

TEST(QRFinderCrossCheck, ConsensusOfConfirmedCandidates)
{
    auto image = qrtest::BlankImage(100, 100);
    FinderPatternFinder qr(image, false);
    FinderPatternFinder micro(image, true);
    // Micro mode reports consensus even with no candidates; the normal mode needs agreeing ones.
    EXPECT_TRUE(micro.haveMultiplyConfirmedCenters());
    EXPECT_FALSE(qr.haveMultiplyConfirmedCenters());
    for (float size : {4.0f, 4.1f, 3.9f}) {
        qr.candidates().push_back(MakeRef<FinderPattern>(10.0f, 10.0f, FinderPattern::ModuleSizes{size, size}, 2, -1));
    }
    EXPECT_TRUE(qr.haveMultiplyConfirmedCenters());
    // The position is unchanged, but the mean size rises from 4 to 5 and the new entry lies 3 away
    // from it, which ends the agreement.
    qr.candidates().push_back(MakeRef<FinderPattern>(10.0f, 10.0f, FinderPattern::ModuleSizes{8.0f, 8.0f}, 3, -1));
    EXPECT_FALSE(qr.haveMultiplyConfirmedCenters());
}

TEST(QRFinderCrossCheck, AppendLostPatternInOneColumn)
{
    auto image = qrtest::BlankImage(201, 201);
    FinderPatternFinder finder(image, false);
    EXPECT_FALSE(finder.appendLostPattern());
    finder.candidates().push_back(At(30, 30, 4.0f));
    finder.candidates().push_back(At(32, 150, 6.0f));
    EXPECT_FALSE(finder.appendLostPattern()) << "no points to tell the side";
    // The symbol's points lie right of the two patterns: a top-right corner.
    finder.pointList(0).emplace_back(90, 80);
    finder.pointList(2).emplace_back(100, 100);
    ASSERT_TRUE(finder.appendLostPattern());
    ASSERT_EQ(3u, finder.candidates().size());
    const FinderPattern& added = *finder.candidates()[2];
    // The patterns are 150 - 30 = 120 apart, giving x = 30 + 120. The module size is the mean of 4
    // and 6.
    EXPECT_EQ(150.0f, added.getX());  // upper x + vertical distance
    EXPECT_EQ(30.0f, added.getY());
    EXPECT_EQ(5.0f, added.getEstimatedModuleSize());
    // With three candidates present the call succeeds and adds nothing.
    EXPECT_TRUE(finder.appendLostPattern());
    EXPECT_EQ(3u, finder.candidates().size());
}

TEST(QRFinderCrossCheck, AppendLostPatternInOneRow)
{
    FinderPatternFinder finder(qrtest::BlankImage(201, 201), false);
    finder.candidates().push_back(At(30, 30));
    finder.candidates().push_back(At(150, 32));
    // The symbol lies below the two: the bottom-left corner is free.
    finder.pointList(1).emplace_back(90, 150);
    // One point below the pair is enough to settle the side. The new corner takes the left
    // pattern's x and lies 150 - 30 = 120 below its y of 30.
    ASSERT_TRUE(finder.appendLostPattern());
    const FinderPattern& added = *finder.candidates()[2];
    EXPECT_EQ(30.0f, added.getX());
    EXPECT_EQ(150.0f, added.getY());  // left y + horizontal distance
}
