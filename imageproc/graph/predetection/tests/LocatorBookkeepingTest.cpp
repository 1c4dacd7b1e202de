#include "KJQStatisticLocatorBasedOnPixelValue.h"
#include "PredetectionTestSupport.h"

namespace predetect_test {
namespace {

// A locator prepared over a plain 640x480 gray page: 20x15 blocks of 32.
class LocatorBookkeeping : public testing::Test {
protected:
    void SetUp() override
    {
        m_page = Matrix(cv::Mat(480, 640, CV_8UC1, cv::Scalar(200)));
        PixelStatisticModeParameter p;
        p.mode = PixelStatisticModeParameter::kGray;
        ASSERT_TRUE(m_locator.PrepareRun(&m_page, p));
        ASSERT_EQ(m_locator.LevelCols(0), 20);
        ASSERT_EQ(m_locator.LevelRows(0), 15);
        // Start from blank records whatever the statistics said.
        for (int l = 0; l < m_locator.LevelCount(); ++l)
            for (int r = 0; r < m_locator.LevelRows(l); ++r)
                for (int c = 0; c < m_locator.LevelCols(l); ++c)
                    m_locator.Block(l, r, c) = ColorsInfoForSpatialIndex{};
    }
    void Claim(int r, int c)
    {
        m_locator.Block(0, r, c).regionLabel = 1;
        m_locator.Block(0, r, c).regionNumber = 1;
    }
    void Match(int l, int r, int c, int value)
    {
        ColorsInfoForSpatialIndex& b = m_locator.Block(l, r, c);
        b.matchBits = 1;
        b.scores[0] = 75;
        b.mainValues[2] = static_cast<uint8_t>(value);
    }

    VTMatrix m_page;
    KJQStatisticLocatorBasedOnPixelValue m_locator;
};

TEST_F(LocatorBookkeeping, FillRatesTruncate)
{
    const int row[4] = {2, 2, 3, 12};  // one row of ten blocks
    for (int c = 3; c < 10; ++c)
        Claim(2, c);
    EXPECT_EQ(m_locator.CalcVaildAreaRate(row), 69);
    const int pair[4] = {2, 2, 9, 10};
    EXPECT_EQ(m_locator.CalcVaildAreaRate(pair), 50);
}

TEST_F(LocatorBookkeeping, AvailabilityFollowsClaimsThroughTheLevels)
{
    EXPECT_TRUE(m_locator.IsSpatialBlockAvailable(2, 1, 1));
    Claim(6, 5);  // inside the footprint of level-2 block (1, 1)
    EXPECT_FALSE(m_locator.IsSpatialBlockAvailable(2, 1, 1));
    EXPECT_TRUE(m_locator.IsSpatialBlockAvailable(2, 0, 0));
    EXPECT_FALSE(m_locator.IsSpatialBlockAvailable(0, 15, 0));  // outside the grid
    // Another colour's label does not bar this colour.
    m_locator.SetColourIndex(1);
    EXPECT_TRUE(m_locator.IsSpatialBlockAvailable(2, 1, 1));
}

TEST(LocatorThresholdHint, SortsDropsOutliersAndOffsets)
{
    EXPECT_EQ(KJQStatisticLocatorBasedOnPixelValue::CalcThresholdHint({10, 20, 200}), 35);
    EXPECT_EQ(KJQStatisticLocatorBasedOnPixelValue::CalcThresholdHint({100}), 115);
    EXPECT_EQ(KJQStatisticLocatorBasedOnPixelValue::CalcThresholdHint({}), -1);
}

TEST_F(LocatorBookkeeping, RegionThresholdIsTheUpperMedianOfMatchingBlocks)
{
    const int rect[4] = {4, 6, 2, 11};  // 3 x 10: level 0
    Match(0, 4, 2, 40);
    Match(0, 5, 7, 10);
    Match(0, 6, 11, 30);
    Match(0, 4, 9, 20);
    EXPECT_EQ(m_locator.CalcRegionBinaryThreshold(rect), 30);
    // Blocks scored 0 give their first main value.
    m_locator.Block(0, 4, 2).scores[0] = 0;
    m_locator.Block(0, 4, 2).mainValues[0] = 5;
    EXPECT_EQ(m_locator.CalcRegionBinaryThreshold(rect), 20);
    const int none[4] = {10, 12, 10, 19};
    EXPECT_EQ(m_locator.CalcRegionBinaryThreshold(none), -1);
    // 8 x 8 blocks are judged at level 2.
    const int square[4] = {0, 7, 0, 7};
    Match(2, 1, 0, 99);
    EXPECT_EQ(m_locator.CalcRegionBinaryThreshold(square), 99);
}

TEST_F(LocatorBookkeeping, BoxesAreClampedToTheImage)
{
    KJQStatisticLocatorBasedOnPixelValue::RegionList out;
    m_locator.BlockValues() = {10, 20, 200};
    const int corner[4] = {12, 14, 17, 19};  // bottom-right blocks
    m_locator.PushBackLocationInfo(out, corner, 32);
    const int inner[4] = {0, 1, 0, 1};
    m_locator.PushBackLocationInfo(out, inner, 32);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetVertex(0), VTPoint_<int>(17 * 32 - 32, 12 * 32 - 32));
    EXPECT_EQ(out[0]->GetVertex(2), VTPoint_<int>(639, 479));
    EXPECT_EQ(out[0]->thresholdHint, 35);
    EXPECT_EQ(out[1]->GetVertex(0), VTPoint_<int>(0, 0));
    EXPECT_EQ(out[1]->GetVertex(2), VTPoint_<int>(96, 96));
}

TEST_F(LocatorBookkeeping, StrictTrimmingRemovesSparseLines)
{
    // 8 columns wide: rows with at most 2 matching blocks go.
    for (int c = 0; c < 8; ++c)
        Match(0, 5, c, 1);
    Match(0, 4, 0, 1);
    Match(0, 4, 1, 1);
    for (int c = 0; c < 3; ++c)
        Match(0, 6, c, 1);
    int rect[4] = {3, 7, 0, 7};
    EXPECT_TRUE(m_locator.DealWithRowBoundaryNonStandardBlocksStrictly(rect));
    EXPECT_EQ(rect[0], 5);
    EXPECT_EQ(rect[1], 6);
    int sparse[4] = {9, 12, 0, 7};
    EXPECT_TRUE(m_locator.DealWithRowBoundaryNonStandardBlocksStrictly(sparse));
    EXPECT_LT(sparse[1], sparse[0]);
    // The lenient trimming gives the input back when nothing is dense.
    int lenient[4] = {9, 12, 0, 7};
    m_locator.DealWithBoundaryNonStandardBlocks(lenient);
    EXPECT_EQ(std::vector<int>(lenient, lenient + 4), std::vector<int>({9, 12, 0, 7}));
}

// Two dense blobs joined by a thin bridge, the second touching the right and
// bottom grid edges, are opened into two regions; the edge piece reaches
// the last block column and row.
TEST_F(LocatorBookkeeping, OpeningSplitsABridgedRegionAndReachesTheGridEdges)
{
    auto blob = [&](int r0, int c0, int n) {
        for (int r = r0; r < r0 + n; ++r)
            for (int c = c0; c < c0 + n; ++c)
                Claim(r, c);
    };
    blob(3, 2, 5);
    blob(10, 15, 5);
    for (int c = 7; c < 15; ++c)
        Claim(7, c);
    for (int r = 7; r < 10; ++r)
        Claim(r, 14);
    m_locator.SetRegionCounter(1);
    int rect[4] = {3, 14, 2, 19};
    KJQStatisticLocatorBasedOnPixelValue::RegionList out;
    m_locator.Open(rect, 50, out);
    ASSERT_GE(out.size(), 2u);
    const cv::Rect left(2 * 32, 3 * 32, 5 * 32, 5 * 32), right(15 * 32, 10 * 32, 5 * 32, 5 * 32);
    bool leftFound = false, rightFound = false;
    for (const auto& r : out) {
        const bool hasLeft = QuadContains(*r, left, 0), hasRight = QuadContains(*r, right, 0);
        EXPECT_FALSE(hasLeft && hasRight) << "the bridge was not cut";
        leftFound = leftFound || hasLeft;
        rightFound = rightFound || hasRight;
        if (hasRight) {
            EXPECT_EQ(r->GetVertex(2), VTPoint_<int>(639, 479));
        }
    }
    EXPECT_TRUE(leftFound);
    EXPECT_TRUE(rightFound);
    // Every block of the region carries the colour's label again.
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) {
            const uint8_t label = m_locator.Block(0, r, c).regionLabel;
            EXPECT_TRUE(label == 0 || label == 1) << r << "," << c << ": " << int(label);
        }
}

// Regions of qualified blocks carry hints from their own blocks.
TEST_F(LocatorBookkeeping, QualifiedRegionsTakeHintsFromTheirOwnBlocks)
{
    auto group = [&](int r0, int c0, int value) {
        for (int r = r0; r < r0 + 3; ++r)
            for (int c = c0; c < c0 + 3; ++c) {
                Match(0, r, c, value);
                m_locator.Block(0, r, c).flags = 0x10;
            }
    };
    group(2, 2, 50);
    group(9, 12, 150);
    m_locator.BlockValues() = {200, 200, 200};  // left over from an earlier region
    KJQStatisticLocatorBasedOnPixelValue::RegionList out;
    ASSERT_TRUE(m_locator.FindSuspectedCodeRegionWithStripePattern(&m_page, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetVertex(0), VTPoint_<int>(64, 64));
    EXPECT_EQ(out[0]->thresholdHint, 65);
    EXPECT_EQ(out[1]->GetVertex(0), VTPoint_<int>(384, 288));
    EXPECT_EQ(out[1]->thresholdHint, 165);
    // The blocks are consumed: a second search finds nothing more.
    KJQStatisticLocatorBasedOnPixelValue::RegionList again;
    EXPECT_FALSE(m_locator.FindSuspectedCodeRegionWithHighGradientPattern(&m_page, &again));
    VTMatrix colour = Matrix(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(0)));
    EXPECT_FALSE(m_locator.FindSuspectedCodeRegionWithStripePattern(&colour, &again));
}

VTRef<VT_RegionOfInterest> BlockBox(int r0, int r1, int c0, int c1, int hint)
{
    const VTPoint_<int> box[4] = {
        {c0 * 32, r0 * 32}, {c1 * 32 + 31, r0 * 32}, {c1 * 32 + 31, r1 * 32 + 31}, {c0 * 32, r1 * 32 + 31}};
    VTRef<VT_RegionOfInterest> region(new VT_RegionOfInterest(box));
    region->thresholdHint = hint;
    return region;
}

// Merging judges each colour's regions by that colour's own blocks, whatever
// colour was searched last.
TEST_F(LocatorBookkeeping, MergingUsesEachVectorsOwnColour)
{
    // Colour 1: two regions with a gap of unclaimed blocks, and two that
    // touch.
    for (int r = 1; r <= 4; ++r) {
        for (int c : {2, 3, 7, 8, 12, 13, 14, 15}) {
            m_locator.Block(0, r, c).regionLabel = 2;
        }
    }
    RegionOfInterestGroups out(2);
    out[1].push_back(BlockBox(1, 4, 2, 3, 100));
    out[1].push_back(BlockBox(1, 4, 7, 8, 100));
    out[1].push_back(BlockBox(1, 4, 12, 13, 100));
    out[1].push_back(BlockBox(1, 4, 14, 15, 120));
    m_locator.SetColourIndex(0);
    m_locator.OriginCombineLocation(out, 32);
    EXPECT_TRUE(out[0].empty());
    ASSERT_EQ(out[1].size(), 3u);
    EXPECT_EQ(out[1][0]->GetVertex(0), VTPoint_<int>(64, 32));
    EXPECT_EQ(out[1][1]->GetVertex(0), VTPoint_<int>(224, 32));
    // The touching pair became one box with the mean hint; centre and
    // half-size halving costs the far edges one pixel.
    EXPECT_EQ(out[1][2]->GetVertex(0), VTPoint_<int>(384, 32));
    EXPECT_EQ(out[1][2]->GetVertex(2), VTPoint_<int>(510, 158));
    EXPECT_EQ(out[1][2]->thresholdHint, 110);
}

TEST_F(LocatorBookkeeping, ContainedRegionsAreDroppedInMerging)
{
    for (int r = 1; r <= 4; ++r)
        for (int c = 2; c <= 5; ++c)
            m_locator.Block(0, r, c).regionLabel = 1;
    RegionOfInterestGroups out(1);
    out[0].push_back(BlockBox(1, 4, 2, 5, 90));
    out[0].push_back(BlockBox(1, 4, 2, 5, 100));
    out[0].push_back(BlockBox(2, 3, 3, 4, 200));  // hints too far apart to compare
    m_locator.OriginCombineLocation(out, 32);
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_EQ(out[0][0]->thresholdHint, 100);
    EXPECT_EQ(out[0][1]->thresholdHint, 200);
}

// A core in the bottom-right corner grows back into the last block row and
// column, as a core at the top-left reaches block 0.
TEST_F(LocatorBookkeeping, GrowingBackReachesEveryGridEdge)
{
    struct Case {
        int r0, c0;
        int expected[4];
    } cases[] = {{12, 17, {10, 14, 15, 19}}, {0, 0, {0, 4, 0, 4}}};
    for (const Case& k : cases) {
        SetUp();
        for (int r = k.r0; r < k.r0 + 3; ++r)
            for (int c = k.c0; c < k.c0 + 3; ++c) {
                Claim(r, c);
                m_locator.Block(0, r, c).roundBits = 1;
            }
        m_locator.SetRegionCounter(1);
        int rect[4];
        m_locator.Dilate(0, 1, rect);
        EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(k.expected, k.expected + 4));
    }
}

}  // namespace
}  // namespace predetect_test
