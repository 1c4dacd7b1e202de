/*
 * Checks how an index over a 128 x 128 image files polygons and lines into 16-pixel blocks and
 * adds their numbers up through the coarser levels. Each test inserts first and then reads the
 * result back as id lists, block counts or the smallest block that holds enough polygons. Lists
 * and counts are separate state: erasing lowers the counts and leaves the lists, while clearing
 * empties both.
 */
#include <gtest/gtest.h>

#include "falvex/VTSpatialIndexOfPolygons.h"

using namespace veltrosan;

namespace {

// An axis-parallel square around (x, y), corners in order from the top left. A contour of -1
// refers to no ContourInfo, so such blocks can be inserted with an empty info list.
CodeConnBlock Block(int x, int y, int half, int contour = -1)
{
    CodeConnBlock b;
    b.contourIdx = contour;
    b.vertices[0] = {x - half, y - half};
    b.vertices[1] = {x + half, y - half};
    b.vertices[2] = {x + half, y + half};
    b.vertices[3] = {x - half, y + half};
    b.center = {x, y};
    return b;
}

}  // namespace

TEST(PolygonIndex, CountsSumUpAndTheSmallestFullBlockIsFound)
{
    VTSpatialIndexOfPolygons index(128, 128, SIBS_16);  // levels 8x8, 4x4, 2x2, 1x1
    int bounds[5] = {0, 0, 0, 0, 0};
    EXPECT_FALSE(index.GetMinBlockWithGivenNumOfPolygons(1, bounds));

    // A block finds its info through contourIdx, so entry 1 sets aside the third block and entry 0
    // leaves the fourth in.
    std::vector<ContourInfo> infos(2);
    infos[1].setAside = true;
    // Two blocks in level-0 block (1, 1), one in (1, 2), one set aside, one extra.
    const std::vector<CodeConnBlock> blocks{Block(20, 20, 3), Block(22, 24, 3), Block(40, 20, 3, 1),
                                            Block(36, 18, 3, 0)};
    const std::vector<CodeConnBlock> extra{Block(100, 100, 3)};
    index.InsertBlocksToSpatialIndex(blocks, infos, RPT_CENTRE_POINT, &extra);

    std::vector<int> ids;
    index.GetPolygonIndexSetInBlock(0, 1, 1, ids);
    EXPECT_EQ(ids, (std::vector<int>{0, 1}));
    index.GetPolygonIndexSetInBlock(0, 1, 2, ids);
    EXPECT_EQ(ids, (std::vector<int>{3}));  // id 2 stays reserved for the set-aside block
    index.GetPolygonIndexSetInBlock(0, 6, 6, ids);
    EXPECT_EQ(ids, (std::vector<int>{4}));  // the extra list continues the ids

    // Both centres, (20, 20) and (22, 24), divide by 16 to row 1, column 1, so level 0 already
    // holds two.
    ASSERT_TRUE(index.GetMinBlockWithGivenNumOfPolygons(2, bounds));
    EXPECT_EQ(bounds[0], 1);
    EXPECT_EQ(bounds[2], 1);
    EXPECT_EQ(bounds[4], 0);
    bounds[4] = 0;
    ASSERT_TRUE(index.GetMinBlockWithGivenNumOfPolygons(3, bounds));
    // Level-0 blocks (1, 1) and (1, 2) first meet in level-2 block (0, 0).
    EXPECT_EQ(bounds[4], 2);
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[2], 0);
    EXPECT_EQ(index.GetGrid()[3][0][0].count, 4);

    // Consumed polygons leave the counts, not the lists.
    index.EraseGivenPolygonsCountInfo(VTPoint_<int>(20, 20));
    EXPECT_EQ(index.GetGrid()[0][1][1].count, 1);
    EXPECT_EQ(index.GetGrid()[3][0][0].count, 3);
    index.GetPolygonIndexSetInBlock(0, 1, 1, ids);
    EXPECT_EQ(ids.size(), 2u);

    // Summing again without clearing doubles the upper levels.
    index.SumUpNumOfPolygonsInAllLevel();
    // The second pass adds 4 to the 3 left at the top, as many as were inserted, although one has
    // been erased since.
    EXPECT_EQ(index.GetGrid()[3][0][0].count, 3 + 4);

    index.ClearSpatialIndex();
    EXPECT_EQ(index.GetGrid()[3][0][0].count, 0);
    index.GetPolygonIndexSetInBlock(3, 0, 0, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(PolygonIndex, CoveredBlocksAndLines)
{
    VTSpatialIndexOfPolygons index(128, 128, SIBS_16);
    const std::vector<CodeConnBlock> blocks{Block(40, 40, 20)};
    const std::vector<CodeConnBlock> extra{Block(100, 100, 3)};
    // The square spans pixels 20 to 60, which is blocks 1 to 3 on both axes.
    index.InsertBlocksToSpatialIndex(blocks, {}, RPT_ALL_COVERED_BLOCKS, &extra);
    std::vector<int> ids;
    index.GetPolygonIndexSetInBlock(0, 6, 6, ids);
    EXPECT_TRUE(ids.empty());  // mode 0 ignores the extra list
    index.GetPolygonIndexSetInBlock(0, 2, 2, ids);
    EXPECT_EQ(ids, (std::vector<int>{0}));

    VTSpatialIndexOfPolygons lines(128, 128, SIBS_16);
    std::vector<VT_ContourLine> segs(2);
    segs[0].SetVertices(VTPoint_<int>(0, 0), VTPoint_<int>(40, 40));
    segs[1].SetVertices(VTPoint_<int>(100, 0), VTPoint_<int>(100, 20));
    lines.InsertLinesIntoSpatialIndex(segs);
    lines.GetPolygonIndexSetInBlock(0, 1, 1, ids);
    EXPECT_EQ(ids, (std::vector<int>{0}));
    // The arguments are level, row, column: x = 100 falls in column 6, and y from 0 to 20 starts
    // in row 0.
    lines.GetPolygonIndexSetInBlock(0, 0, 6, ids);
    EXPECT_EQ(ids, (std::vector<int>{1}));
    lines.ClearSpatialIndex();
    lines.GetPolygonIndexSetInBlock(3, 0, 0, ids);
    EXPECT_TRUE(ids.empty());
}
