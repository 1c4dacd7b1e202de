/*
 * Pins down the small records used in pattern detection: how a pattern averages its module sizes,
 * when a new sighting counts as the same pattern, how two sightings are merged and what a fresh
 * scan record holds. Most expected values are compared exactly, as the inputs average without
 * rounding. Each test builds its own records, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include "twod/detector/AlignmentPattern.h"
#include "twod/detector/FinderPattern.h"
#include "twod/detector/FinderPatternInfo.h"
#include "twod/detector/QRPatternInfoByHorVerScan.h"

using namespace zxing::qrcode;
using veltrosan::MakeRef;
using veltrosan::VTRef;

TEST(QRPatternRecords, FinderPatternCentres)
{
    // The module size is the mean of the two given: (3 + 5) / 2 = 4.
    FinderPattern single(-2.0f, 7.0f, {3.0f, 5.0f}, -1, false);
    EXPECT_EQ(0.0f, single.getX());  // primary point clamped
    EXPECT_EQ(-2.0f, single.getPoint(0).getX());
    EXPECT_EQ(-1.0f, single.getPoint(2).getX());
    EXPECT_EQ(4.0f, single.getEstimatedModuleSize());
    EXPECT_EQ(1, single.getCount());

    const float xs[3] = {10.0f, 11.0f, -1.0f};
    const float ys[3] = {20.0f, 21.0f, -1.0f};
    FinderPattern measured(xs, ys, {4.0f, 6.0f});
    EXPECT_EQ(10.0f, measured.getX());
    EXPECT_EQ(21.0f, measured.getPoint(1).getY());
    EXPECT_EQ(-1.0f, measured.getPoint(2).getX());  // unmeasured candidate kept negative
    EXPECT_EQ(5.0f, measured.getEstimatedModuleSize());

    FinderPattern counted(1.0f, 1.0f, {2.0f, 2.0f}, 3, 7);
    EXPECT_EQ(3, counted.getCount());
    EXPECT_EQ(7, counted.getIdx());
    EXPECT_TRUE(counted.getOriginFlag());
}

TEST(QRPatternRecords, AboutEquals)
{
    FinderPattern tiny(10.0f, 20.0f, {0.5f, 0.5f}, -1, false);
    EXPECT_TRUE(tiny.aboutEquals(1.5f, 20.0f, 10.0f));   // size off by exactly 1 pixel
    EXPECT_FALSE(tiny.aboutEquals(1.6f, 20.0f, 10.0f));  // more than 1 and more than the size
    FinderPattern large(10.0f, 20.0f, {8.0f, 8.0f}, -1, false);
    // The allowed size difference grows with the pattern: 16 - 8 = 8 is just within its own size,
    // 8.5 is not.
    EXPECT_TRUE(large.aboutEquals(16.0f, 20.0f, 10.0f));
    EXPECT_FALSE(large.aboutEquals(16.5f, 20.0f, 10.0f));
    // Position: (i, j) is (y, x) and must lie within one module size.
    EXPECT_TRUE(large.aboutEquals(8.0f, 28.0f, 2.0f));
    // 28.5 - 20 = 8.5 exceeds the size of 8; the next line fails the same way along x, with 10 -
    // 1.5.
    EXPECT_FALSE(large.aboutEquals(8.0f, 28.5f, 10.0f));
    EXPECT_FALSE(large.aboutEquals(8.0f, 20.0f, 1.5f));
}

TEST(QRPatternRecords, AlignmentCombineEstimate)
{
    const float xs[2] = {10.0f, 11.0f};
    const float ys[2] = {20.0f, 22.0f};
    auto first = MakeRef<AlignmentPattern>(xs, ys, 4.0f);
    // Marks this ring object, so that a fresh one can be told from it below by its -1.
    first->getRingPoints()->top = veltrosan::VTPoint_<int>(10, 12);

    const float is[2] = {22.0f, 24.0f};
    const float js[2] = {12.0f, 13.0f};
    // The y values are passed before the x values, and each centre is averaged with its partner: x
    // is (10 + 12) / 2 = 11, y is (20 + 22) / 2 = 21.
    auto combined = first->combineEstimate(is, js, 6.0f);
    EXPECT_EQ(11.0f, combined->getX());
    EXPECT_EQ(21.0f, combined->getY());
    EXPECT_EQ(12.0f, combined->getPoint(1).getX());
    EXPECT_EQ(23.0f, combined->getPoint(1).getY());
    EXPECT_EQ(5.0f, combined->getEstimatedModuleSize());
    EXPECT_EQ(first->getRingPoints().get(), combined->getRingPoints().get());

    // The scalar form also takes y first, so x is (10 + 20) / 2 = 15. Its result gets ring points
    // of its own instead of sharing them.
    auto scalar = first->combineEstimate(30.0f, 20.0f, 4.0f);
    EXPECT_EQ(15.0f, scalar->getX());
    EXPECT_EQ(25.0f, scalar->getY());
    ASSERT_TRUE(scalar->getRingPoints());
    EXPECT_NE(first->getRingPoints().get(), scalar->getRingPoints().get());
    EXPECT_EQ(-1, scalar->getRingPoints()->top.x);
}

TEST(QRPatternRecords, InfoKeepsTheGivenOrder)
{
    std::vector<VTRef<FinderPattern>> patterns = {MakeRef<FinderPattern>(1.0f, 9.0f, FinderPattern::ModuleSizes{1, 1}, -1, false),
                                                  MakeRef<FinderPattern>(1.0f, 1.0f, FinderPattern::ModuleSizes{1, 1}, -1, false),
                                                  MakeRef<FinderPattern>(9.0f, 1.0f, FinderPattern::ModuleSizes{1, 1}, -1, false)};
    FinderPatternInfo info(patterns, false);
    EXPECT_EQ(patterns[0].get(), info.getBottomLeft().get());
    EXPECT_EQ(patterns[1].get(), info.getTopLeft().get());
    EXPECT_EQ(patterns[2].get(), info.getTopRight().get());

    // With the flag set, the first entry becomes the top left and the other two corners stay null.
    FinderPatternInfo micro(patterns, true);
    EXPECT_EQ(patterns[0].get(), micro.getTopLeft().get());
    EXPECT_FALSE(micro.getBottomLeft());
    EXPECT_FALSE(micro.getTopRight());
}

TEST(QRPatternRecords, FreshScanRecords)
{
    QRPatternInfoByHorVerScan scan;
    EXPECT_EQ(-1.0f, scan.score);
    EXPECT_EQ(-1.0f, scan.moduleSize);
    EXPECT_EQ(0, scan.state);
    ASSERT_EQ(1u, scan.horizontal.ringPoints.size());
    EXPECT_EQ(-1, scan.horizontal.ringPoints[0]->tag);
    EXPECT_EQ(-1, scan.vertical.ringPoints[0]->coreEnd.x);
    // Init adds a placeholder without dropping what was collected.
    scan.horizontal.score = 0.9f;
    scan.horizontal.Init();
    EXPECT_EQ(0.0f, scan.horizontal.score);
    EXPECT_EQ(2u, scan.horizontal.ringPoints.size());

    QRPatternInfoByHorVerScan better;
    better.score = 0.8f;
    // The higher score orders first; scan still has its overall -1, since only its horizontal part
    // was touched.
    EXPECT_TRUE(CmpByPatternInfoScore(better, scan));
}
