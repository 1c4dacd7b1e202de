#include <gtest/gtest.h>

#include "falvex/VTSpatialIndexOfMarkMatrix.h"

using namespace veltrosan;

TEST(MarkMatrixIndex, ScoresByExpectedDensityPerLevel)
{
    VTSpatialIndexOfMarkMatrix index(32, 32, static_cast<Spatial_Index_BlockSize>(3));  // 4x4, 2x2, 1x1
    ASSERT_EQ(index.GetLevelCount(), 3);
    EXPECT_EQ(index.getScoreOfIndex(2, 0, 0), 0);
    index.InsertSelectedContourSetIntoSpatialIndex({{1, 1}, {9, 1}, {2, 9}, {9, 9}, {30, 30}});

    // Level 2 expects 64 (threshold 55), level 1 16 (27), level 0 4 (13).
    index.CalcScoreForAllLevel(64, 2, 55);
    auto*** grid = index.GetGrid();
    EXPECT_EQ(grid[0][0][0].count, 1);
    EXPECT_EQ(index.getScoreOfIndex(0, 0, 0), 25);
    EXPECT_EQ(grid[0][0][0].flags, 0x10);
    EXPECT_EQ(grid[1][0][0].count, 4);
    EXPECT_EQ(index.getScoreOfIndex(1, 0, 0), 25);
    EXPECT_EQ(grid[1][0][0].flags, 0);

    // Too coarse an expectation for the finer level: it scores 0.
    index.CalcScoreForAllLevel(3, 1, 0);
    EXPECT_EQ(index.getScoreOfIndex(0, 0, 0), 0);
    EXPECT_EQ(grid[0][0][0].flags, 0x10);  // a threshold of 0 still qualifies it
    EXPECT_EQ(index.getScoreOfIndex(1, 0, 0), 100);  // 4 of 3 is capped
}

TEST(MarkMatrixIndex, DensestBlockRegionsAndClearing)
{
    VTSpatialIndexOfMarkMatrix index(32, 32, static_cast<Spatial_Index_BlockSize>(3));
    std::vector<VTPoint_<int>> marks;
    for (int i = 0; i < 3; ++i)
        marks.emplace_back(17 + i, 1);  // block (0, 2): 3 marks
    for (int i = 0; i < 2; ++i)
        marks.emplace_back(25 + i, 1);  // block (0, 3): 2
    for (int i = 0; i < 2; ++i)
        marks.emplace_back(17 + i, 9);  // block (1, 2): 2
    index.InsertSelectedContourSetIntoSpatialIndex(marks);

    int b[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(index.GetMaxScoreNeededNum(3, b, false, false), 3);
    EXPECT_EQ(b[4], 0);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(index.GetMaxScoreNeededNum(5, b, false, false), 7);  // level-1 block (0, 1)
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(index.GetMaxScoreNeededNum(8, b, false, false), -1);

    // Grow from the densest level-0 block over four neighbours.
    ASSERT_EQ(index.GetMaxScoreNeededNum(3, b, false, false), 3);
    index.CalcScoreForAllLevel(4, 0, 40);  // blocks with 2 or more marks qualify
    ASSERT_TRUE(index.GetRegionOfInterest(b, 0));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(index.GetMaxScoreNeededNum(1, b, false, false), 7);  // the marked level-0 blocks are taken

    index.ClearGoodContourOfIndex(0, 2);
    EXPECT_EQ(index.GetGrid()[2][0][0].count, 4);
    index.ClearGoodContourOfIndex(0, 2);
    EXPECT_EQ(index.GetGrid()[2][0][0].count, 4);
    index.Clear();
    EXPECT_EQ(index.GetGrid()[2][0][0].count, 0);
}
