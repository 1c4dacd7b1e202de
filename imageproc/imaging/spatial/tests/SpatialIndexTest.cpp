/*
 * Checks the block pyramid shared by the line and contour indexes: its level sizes, the edge codes
 * of points within a block, and the block lists that insertions, replacements, deletions and
 * queries work on. Pixels map to blocks by the block size exponent, and each coarser level halves
 * the rows and columns, rounding up. Line entries are built from the edge codes, so the code test
 * explains the numbers in the line test. The quadrilateral test needs no index, as it calls a
 * static function.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "falvex/VTSpatialIndexOfContours.h"
#include "falvex/VTSpatialIndexOfLines.h"

using namespace veltrosan;

namespace {

// Rows and columns per level, finest first, so that a whole pyramid compares in one expectation.
std::vector<std::pair<int, int>> Levels(const VTSpatialIndex& index)
{
    std::vector<std::pair<int, int>> out;
    for (int l = 0; l < index.GetLevelCount(); ++l)
        out.emplace_back(index.GetLevelRowsByLevel(l), index.GetLevelColsByLevel(l));
    return out;
}

VT_ContourLine Line(int x0, int y0, int x1, int y1)
{
    VT_ContourLine line;
    line.SetVertices(VTPoint_<int>(x0, y0), VTPoint_<int>(x1, y1));
    return line;
}

}  // namespace

TEST(SpatialIndex, LevelsCoverTheLongerSide)
{
    const VTSpatialIndexOfLines paper(800, 1000, SIBS_64);
    // 800 / 64 rounds up to 13 and 1000 / 64 to 16. The top exponent is 10 because 2^10 = 1024 is
    // the first power of two to cover 1000, which gives levels 6 to 10.
    EXPECT_EQ(Levels(paper), (std::vector<std::pair<int, int>>{{13, 16}, {7, 8}, {4, 4}, {2, 2}, {1, 1}}));
    EXPECT_EQ(paper.topLevelExp, 10);
    EXPECT_EQ(paper.blockSize, 64);

    struct Case {
        int rows, cols, exponent, top;
        std::vector<std::pair<int, int>> levels;
    };
    // For 20 x 30 the search gives 5, as 32 covers 30, so block exponent 6 lifts the top to 6 and
    // leaves one level. For 20000 columns the top blocks of 16384 pixels do not cover the image,
    // so two remain side by side. Even a 1 x 1 image gets a top exponent of 1 and hence two
    // levels.
    const Case cases[] = {
        {1, 1, 0, 1, {{1, 1}, {1, 1}}},
        {20, 30, 6, 6, {{1, 1}}},                                 // exponent above the search result
        {100, 20000, 13, 14, {{1, 3}, {1, 2}}},                   // the search stops at 2^14
        {800, 1000, -1, 10, {{25, 32}, {13, 16}, {7, 8}, {4, 4}, {2, 2}, {1, 1}}},  // -1: 32-pixel blocks
    };
    for (const auto& c : cases) {
        const VTSpatialIndexOfLines index(c.rows, c.cols, static_cast<Spatial_Index_BlockSize>(c.exponent));
        EXPECT_EQ(index.topLevelExp, c.top) << c.rows << "x" << c.cols;
        EXPECT_EQ(Levels(index), c.levels) << c.rows << "x" << c.cols;
    }

    // The contour index keeps the finest level alone; coarser queries are answered from it.
    const VTSpatialIndexOfContours contours(800, 1000, SIBS_64);
    EXPECT_EQ(Levels(contours), (std::vector<std::pair<int, int>>{{13, 16}}));
    const VTSpatialIndexOfLines empty(0, 10, SIBS_16);
    EXPECT_TRUE(empty.IsInvalid());
    EXPECT_EQ(empty.GetLevelCount(), 0);
}

TEST(SpatialIndex, PositionCodesOfPointsInABlock)
{
    const VTPoint_<int> block(1, 1);  // pixels 8 .. 15 with shift 3
    // The edges add up as left 8, top 4, right 2, bottom 1, so the top left corner is 12. Strictly
    // inside is 15, not 0; 0 means the point touches no edge line of the block. Each axis is
    // judged by itself: (20, 8) is right of the block but still gets 4 for its row.
    const struct {
        int x, y, code;
    } cases[] = {{8, 8, 12},  {15, 8, 6},  {8, 15, 9},  {15, 15, 3}, {10, 12, 15}, {8, 12, 8},
                 {15, 12, 2}, {10, 8, 4},  {10, 15, 1}, {20, 8, 4},  {20, 30, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CalcPositionOfPointInBlock(VTPoint_<int>(c.x, c.y), block, 3), c.code) << c.x << "," << c.y;
    // With shift 0 the block is a single pixel lying on all four edges; left and top win, giving 8
    // + 4.
    EXPECT_EQ(CalcPositionOfPointInBlock(VTPoint_<int>(4, 4), VTPoint_<int>(4, 4), 0), 12);

    std::vector<VTPoint_<int>> out;
    // Code 3 is right and bottom. Column 4 does not exist, so the right and diagonal neighbours
    // drop out and the one below stays.
    CalcBoundaryNearbyBlockIndexs(3, VTPoint_<int>(3, 1), out, 4, 4);  // last column
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].x, 3);
    EXPECT_EQ(out[0].y, 2);
    out.clear();
    CalcBoundaryNearbyBlockIndexs(12, VTPoint_<int>(1, 1), out, 4, 4);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[2].y, 0);
    out.clear();
    CalcBoundaryNearbyBlockIndexs(15, VTPoint_<int>(1, 1), out, 4, 4);
    EXPECT_TRUE(out.empty());
}

TEST(SpatialIndex, LineEntriesCarryEndCodesAndMidpoints)
{
    VTSpatialIndexOfLines index(64, 64, SIBS_16);
    std::vector<VT_ContourLine> lines{Line(5, 5, 15, 5), Line(2, 40, 60, 40)};
    index.InsertLinesToSpatialIndex(lines, false);
    auto*** grid = index.GetGrid();
    ASSERT_EQ(grid[0][0][0].lines.size(), 1u);
    // The start point's code sits in the upper four bits, the end point's in the lower four.
    EXPECT_EQ(grid[0][0][0].lines[0].positions, 15 * 16 + 2);  // inside, then on the right edge

    // (2,40)-(60,40) crosses blocks 0..3 of row 2; its midpoint (31, 40) lies in block 1.
    const auto& row = grid[0][2];
    EXPECT_EQ(row[0].lines[0].positions, 15 * 16);  // (2, 40) lies strictly inside block 0
    EXPECT_EQ(row[1].lines[0].holdsMidpoint, 1);
    EXPECT_EQ(row[2].lines[0].holdsMidpoint, 0);
    // The start is far outside block 3 and adds 0; the end (60, 40) is strictly inside and adds
    // 15.
    EXPECT_EQ(row[3].lines[0].positions, 15);

    // Replacing the flagged line moves its entries at level 0.
    bool changed[2] = {false, true};
    // The replacements hold one line although the flag is at index 1, so they are matched to the
    // flagged lines in order, not by line id. The call also updates the caller's lines and resets
    // the flag.
    index.ChangeLinesSpatialIndex(lines, {Line(33, 3, 40, 3)}, changed);
    EXPECT_FALSE(changed[1]);
    EXPECT_EQ(lines[1].startPoint.x, 33);
    EXPECT_TRUE(grid[0][2][0].lines.empty());
    ASSERT_EQ(grid[0][0][2].lines.size(), 1u);
    EXPECT_EQ(grid[0][0][2].lines[0].lineId, 1);

    std::vector<VTPoint_<int>> cells;
    index.CalcSpatialIndexsThroughLine(cells, Line(1, 1, 14, 14), 0);
    EXPECT_EQ(cells.size(), 1u);
    index.CalcSpatialIndexsThroughLine(cells, Line(-20, 1, 14, 1), 0);
    // -20 / 16 must round down to -2; truncation would give -1. The cells are -2, -1 and 0, and
    // the one from the call before is gone.
    EXPECT_EQ(cells.front().x, -2);  // not clipped
    EXPECT_EQ(cells.size(), 3u);

    // All levels: a line goes up to the level whose blocks hold half its
    // length (63 / 2 -> 32-pixel blocks, level 1), not beyond.
    VTSpatialIndexOfLines all(64, 64, SIBS_16);
    all.InsertLinesToSpatialIndex({Line(0, 0, 63, 0)}, true);
    ASSERT_NE(all.GetLineBlocks(1, 0), nullptr);
    EXPECT_EQ(all.GetLineBlocks(1, 0)->size(), 2u);
    EXPECT_EQ(all.GetGrid()[1][0][1].lines.size(), 1u);
    EXPECT_TRUE(all.GetGrid()[2][0][0].lines.empty());
}

TEST(SpatialIndex, ContourIndexQueriesAndDeletions)
{
    VTSpatialIndexOfContours index(128, 128, SIBS_32);  // 4 x 4 blocks
    index.InsertContourToSpatialIndex({{VTPoint_<int>(0, 0), false}, {VTPoint_<int>(1, 0), false},
                                       {VTPoint_<int>(2, 0), true}},
                                      5);
    index.InsetIdsVec({7, 5, 7}, 0, 0);
    index.removeDuplicateIdx(0, 0, 0);
    std::vector<int> ids;
    index.GetContourSetInBlock(0, 0, 0, ids);
    EXPECT_EQ(ids, (std::vector<int>{5, 7}));
    index.GetContourSetInBlock(1, 0, 0, ids);  // the 2 x 2 level-0 blocks below
    // Duplicates are removed within one block, not across blocks, so 5 comes back once from each
    // of the two blocks holding it.
    EXPECT_EQ(ids, (std::vector<int>{5, 7, 5}));
    // Blocks before the first or past the last hold nothing, at any level.
    for (const auto& block : {std::make_tuple(0, -1, 0), std::make_tuple(2, 0, -1), std::make_tuple(1, -1, -1),
                              std::make_tuple(30, 3, 0), std::make_tuple(0, 4, 0)}) {
        // The ids still hold the previous answer at the first pass, so a query outside the grid
        // must empty them too. At level 30, row 3 would start at level-0 row 3 * 2^30, more than a
        // 32-bit int can hold.
        index.GetContourSetInBlock(std::get<0>(block), std::get<1>(block), std::get<2>(block), ids);
        EXPECT_TRUE(ids.empty()) << std::get<0>(block) << " " << std::get<1>(block) << " " << std::get<2>(block);
    }

    std::vector<int> wanted{5};
    const int bounds[5] = {0, 0, 0, 0, 1};
    // An id leaves the wanted list once it is found, which is why the 5 in the next block
    // survives.
    index.DeleteSelectedContoursInBoundMatrix(bounds, wanted);
    EXPECT_TRUE(wanted.empty());
    index.GetContourSetInBlock(1, 0, 0, ids);
    EXPECT_EQ(ids, (std::vector<int>{7, 5}));  // only the first block lost it

    // The point is in pixels: 40 / 32 gives column 1.
    index.DeleteGivenContour(VTPoint_<int>(40, 3), 5);
    index.GetContourSetInBlock(0, 0, 1, ids);
    EXPECT_TRUE(ids.empty());

    std::vector<VTPoint_<int>> blocks;
    VT_LineSegmentEnhanced seg(VTPoint_<int>(-40, 10), VTPoint_<int>(70, 10));
    // Unlike the cells of the line index, these are clipped: -40 would start at block -2, but
    // blocks 0 to 2 remain.
    index.CalcContainSegmentBlocks(seg, blocks);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].x, 2);

    index.Clear();
    index.GetContourSetInBlock(2, 0, 0, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(SpatialIndex, BlocksInsideAQuadrilateral)
{
    std::vector<VTPoint_<int>> out;
    const VTPoint_<int> far[4] = {{-50, -50}, {-10, -50}, {-10, -10}, {-50, -10}};
    VTSpatialIndex::CalcSpatialIndexsInsideQuad(out, VT_Quad(far), 4, false);
    EXPECT_TRUE(out.empty());
    const VTPoint_<int> small[4] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    // The square from 2 to 10 lies within one 16-pixel block and contains no block corner, so
    // nothing is reported.
    VTSpatialIndex::CalcSpatialIndexsInsideQuad(out, VT_Quad(small), 4, false);
    EXPECT_TRUE(out.empty());

    const VTPoint_<int> square[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    VTSpatialIndex::CalcSpatialIndexsInsideQuad(out, VT_Quad(square), 4, false);
    EXPECT_EQ(out.size(), 9u);  // blocks 0..2 on both axes touch an inner lattice corner
    out.clear();
    VTSpatialIndex::CalcSpatialIndexsInsideQuad(out, VT_Quad(square), 4, true);
    // The inner corners are at 16 and 32. Corners at 0 lie on the outline and do not count as
    // inside, otherwise block (0, 0) would qualify as well.
    EXPECT_EQ(out.size(), 1u);  // only block (1, 1) has all four corners inside
}
