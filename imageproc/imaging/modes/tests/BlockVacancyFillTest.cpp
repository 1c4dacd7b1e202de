/*
 * Builds tiny images and hand-set block grids whose outcome can be worked out on paper, and
 * compares the block judging and filling code with those numbers. The early tests take the parts
 * alone: size-dependent minimum counts, the histogram scan and the neighbour search. The next ones
 * hand a controller gray, binary, mark and window-sum images and let it judge or fill its own
 * block array, which the test reads or overwrites through GetBlocks(). The last test runs the
 * whole binarization with and without filling and compares ink counts.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/BinBlockFillSpaceController.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Clears the whole struct first, so counts, sums, bounds and the conflict mark start at zero and a
// test sets just the fields it needs; source is the exception and starts at -1. The memset is
// valid as long as VacancyJudgeBlock stays trivially copyable.
VacancyJudgeBlock Block(int x, int y, int state)
{
    VacancyJudgeBlock b;
    std::memset(&b, 0, sizeof b);
    b.x = x;
    b.y = y;
    b.state = state;
    b.source = -1;
    return b;
}

// A grid of undecided blocks.
std::vector<VacancyJudgeBlock> Grid(int cols, int rows)
{
    std::vector<VacancyJudgeBlock> grid;
    // Rows go in the outer loop, so block (x, y) lands at index y * cols + x. The neighbour tests
    // index the grid that way and expect results in the same form: in a 5 x 5 grid, (2, 2) is
    // element 12.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            grid.push_back(Block(x, y, VBS_UNDECIDED));
    return grid;
}

}  // namespace

TEST(BinBlockFillSpaceController, BlockSidesAndMinimumCountsFollowTheWindow)
{
    struct Case {
        int window;
        int side;
        int dark;
        int light;
        int fill;
    };
    // The minimums are 10, 20 and 30 percent of the block's pixels, rounded down: a side of 32 has
    // 1024 pixels and gives 102, 204 and 307, a side of 64 has 4096 and gives 409, 819 and 1228.
    // Windows 32 and 33 sit on both sides of the step between the two sizes.
    const Case cases[] = {{21, 32, 102, 204, 307}, {32, 32, 102, 204, 307}, {33, 64, 409, 819, 1228}};
    VTMatrix gray(cv::Mat(100, 100, CV_8UC1, cv::Scalar(0)));
    for (const Case& c : cases) {
        int e = 0;
        // Finds the smallest power of two that is not below the window: 21 and 32 stop at e = 5,
        // 33 goes on to e = 6. The controller takes this exponent, not the side itself.
        while ((1 << e) < c.window)
            ++e;
        BinBlockFillSpaceController coarse(&gray, &gray, &gray, &gray, 1, e, 1);
        EXPECT_EQ(coarse.GetBlockSide(), c.side);
        EXPECT_EQ(coarse.GetMinCertainDarkCount(), c.dark);
        EXPECT_EQ(coarse.GetMinCertainLightCount(), c.light);
        EXPECT_EQ(coarse.GetMinFillCount(), c.fill);
    }
    // Exponent 4 means 16 x 16 = 256 pixels, so the same shares come to 25, 51 and 76.
    BinBlockFillSpaceController fine(&gray, &gray, &gray, &gray, 1, 4, 1);
    EXPECT_EQ(fine.GetMinCertainDarkCount(), 25);
    EXPECT_EQ(fine.GetMinCertainLightCount(), 51);
    EXPECT_EQ(fine.GetMinFillCount(), 76);
}

TEST(CalcRangeCertainPixGrayThresh, FromBelowAndFromTop)
{
    int histogram[256] = {};
    histogram[30] = 60;
    histogram[90] = 40;
    EXPECT_EQ(CalcRangeCertainPixGrayThresh(histogram, 100, false), 90);
    // The scan from the top answers 15 although the lowest filled level is 30, so a result need
    // not be a gray level that occurs in the histogram.
    EXPECT_EQ(CalcRangeCertainPixGrayThresh(histogram, 100, true), 15);
    // A wanted count of zero is met at once, and the answer shows where each scan begins: 0 from
    // below, 240 from the top.
    EXPECT_EQ(CalcRangeCertainPixGrayThresh(histogram, 0, false), 0);
    EXPECT_EQ(CalcRangeCertainPixGrayThresh(histogram, 0, true), 240);
    EXPECT_EQ(CalcRangeCertainPixGrayThresh(histogram, 1000, false), 0);  // never reached
}

TEST(SeekCertainRange, DecidedExaminedAndOutside)
{
    // The result has three forms: the index of a decided block, -1 when nothing is found, and -2
    // when an examined block stops the search. The steps below build on each other, because states
    // set earlier stay in the grid.
    std::vector<VacancyJudgeBlock> grid = Grid(5, 5);
    VacancyJudgeBlock& centre = grid[2 * 5 + 2];
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 2, 5, 5), -1);
    grid[0 * 5 + 2].state = VBS_DARK;  // two up
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 2, 5, 5), 2);
    // The dark block is two steps away, so a reach of 1 misses it.
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 1, 5, 5), -1);

    // Examined straight ahead: the side cells are still looked at.
    grid[1 * 5 + 2].state = VBS_EXAMINED;
    // The dark block two up is still there, but the examined one in front of it ends the search
    // before that distance is reached.
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 2, 5, 5), -2);
    grid[1 * 5 + 1].state = VBS_LIGHT;  // the cell one back
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 2, 5, 5), 1 * 5 + 1);
    // An examined second cell hides the third.
    grid[1 * 5 + 2].state = VBS_UNDECIDED;
    grid[1 * 5 + 3].state = VBS_EXAMINED;
    EXPECT_EQ(SeekCertainRange(centre, grid.data(), 0, 2, 5, 5), -2);

    VacancyJudgeBlock& corner = grid[0];
    EXPECT_EQ(SeekCertainRange(corner, grid.data(), 2, 2, 5, 5), -1);  // leaves the grid
    // Block 2 in the top row is also decided and two steps away, yet the answer is block 6, which
    // is one step out on the diagonal: the nearer distance wins.
    EXPECT_EQ(SeekCertainRange(corner, grid.data(), 1, 2, 5, 5), 1 * 5 + 1);  // the light side cell below
}

TEST(BinBlockFillSpaceController, NarrowCertainDarkRangeNeedsNoHistogram)
{
    // One 32 x 32 block: 200 pixels of ink between gray 40 and 60 on paper.
    cv::Mat g(32, 32, CV_8UC1, cv::Scalar(220));
    cv::Mat b(32, 32, CV_8UC1, cv::Scalar(0));
    // The ink fills six full rows and eight pixels of the seventh. Its grays run through 40 to 60
    // nine times (9 * 1050 = 9450), and the last eleven pixels add 495, which makes the 9945 used
    // below.
    for (int i = 0; i < 200; ++i) {
        g.at<unsigned char>(i / 32, i % 32) = static_cast<unsigned char>(40 + i % 21);
        b.at<unsigned char>(i / 32, i % 32) = 255;
    }
    // The sums are divided by the fifth constructor argument, here 9, to get the window mean, so
    // both numbers must change together.
    cv::Mat sums(32, 32, CV_32SC1, cv::Scalar(150 * 9));  // window mean 150
    VTMatrix gray(g), binary(b), mark(cv::Mat(32, 32, CV_8UC1, cv::Scalar(0))), windowSums(sums);
    BinBlockFillSpaceController controller(&gray, &binary, &mark, &windowSums, 9, 5, 1);
    // Both pointers are null, so the block has to be judged dark from its pixels and window sums
    // alone.
    controller.JudgeBlockState(nullptr, nullptr, true, true);
    const VacancyJudgeBlock& block = controller.GetBlocks()[0];
    EXPECT_EQ(block.state, VBS_DARK);
    EXPECT_EQ(block.threshold, 54);
    EXPECT_EQ(block.certainDarkCount, 200);
    EXPECT_EQ(block.upperBound, 49 + 70);  // dark mean 9945 / 200 = 49, + 70, below the window mean 150
}

TEST(BinBlockFillSpaceController, CertainDarkCountMustExceedTheMinimum)
{
    // The minimum for a 32 x 32 block is 102 and the comparison is strict: 102 ink pixels leave
    // the block undecided, 103 make it dark.
    for (int count : {102, 103}) {
        cv::Mat g(32, 32, CV_8UC1, cv::Scalar(220));
        cv::Mat b(32, 32, CV_8UC1, cv::Scalar(0));
        for (int i = 0; i < count; ++i) {
            g.at<unsigned char>(i / 32, i % 32) = 50;
            b.at<unsigned char>(i / 32, i % 32) = 255;
        }
        // Paper only slightly lighter than its mean: not certain light.
        cv::Mat sums(32, 32, CV_32SC1, cv::Scalar(210));
        VTMatrix gray(g), binary(b), mark(cv::Mat(32, 32, CV_8UC1, cv::Scalar(0))), windowSums(sums);
        BinBlockFillSpaceController controller(&gray, &binary, &mark, &windowSums, 1, 5, 1);
        controller.JudgeBlockState(nullptr, nullptr, true, true);
        EXPECT_EQ(controller.GetBlocks()[0].state, count == 103 ? VBS_DARK : VBS_UNDECIDED) << count;
    }
}

TEST(BinBlockFillSpaceController, DisagreeingNeighboursLeaveTheBlockUndecided)
{
    // Three blocks in a column: light above (threshold 100), undecided, dark
    // below (upper bound 110): 100 + 5 < 110 is a conflict.
    cv::Mat zero(96, 32, CV_8UC1, cv::Scalar(0));
    VTMatrix gray(zero.clone()), binary(zero.clone()), mark(zero.clone()), sums(zero.clone());
    BinBlockFillSpaceController controller(&gray, &binary, &mark, &sums, 1, 5, 1);
    // The block states are written by hand in place of a JudgeBlockState call, so the fill step
    // meets exactly this pair of neighbours.
    VacancyJudgeBlock* blocks = controller.GetBlocks();
    for (int i = 0; i < 3; ++i)
        blocks[i] = Block(0, i, VBS_UNDECIDED);
    blocks[0].state = VBS_LIGHT;
    blocks[0].threshold = 100;
    blocks[2].state = VBS_DARK;
    blocks[2].upperBound = 110;
    blocks[2].threshold = 60;
    blocks[2].darkGraySum = 200;  // fill level min(220, 110) finds nothing below 0 gray
    // Both corners name block (0, 1), and the range includes its last block, so the middle block
    // is the one to be filled.
    int first[2] = {0, 1};
    int last[2] = {0, 1};
    EXPECT_FALSE(controller.FillBlockSpace(first, last));
    EXPECT_EQ(blocks[1].state, VBS_UNDECIDED);
    EXPECT_EQ(blocks[1].conflict, 1);
}

TEST(BinImgWithFillInnerSpace2, FillsHollowBarsAndInvertsBinarySources)
{
    // The bars are 60 wide and a window of 21 reaches 10 pixels, so a middle part of 40 x 196 =
    // 7840 pixels sees nothing but ink and has no contrast. That leaves at most 5120 of 12960
    // pixels as ink without filling, which is under the half tested below.
    cv::Mat m(256, 320, CV_8UC1, cv::Scalar(200));
    for (int i = 0; i < 3; ++i)
        m(cv::Rect(30 + i * 100, 20, 60, 216)).setTo(30);
    VTMatrix gray(m);
    VTMatrix hollow;
    VTMatrix filled;
    EXPECT_EQ(BinImgWithFillInnerSpace2(&gray, &hollow, 21, 21, 10, 1, false, 0), 21);
    EXPECT_EQ(BinImgWithFillInnerSpace2(&gray, &filled, 21, 21, 10, 1, true, 0), 21);
    const cv::Rect bar(30, 20, 60, 216);
    const int hollowInk = cv::countNonZero(hollow.GetMat()(bar));
    const int filledInk = cv::countNonZero(filled.GetMat()(bar));
    EXPECT_LT(hollowInk, bar.area() / 2);
    EXPECT_GT(filledInk, bar.area() * 95 / 100);
    // Column 19 plus a reach of 10 ends at column 29, just before the first bar, so these windows
    // hold paper alone.
    EXPECT_EQ(cv::countNonZero(filled.GetMat()(cv::Rect(0, 0, 20, 256))), 0);  // paper stays paper

    // A source flagged as binary is inverted without thresholding: window sizes of 0 are accepted,
    // the returned size is 0, and all 40 * 40 = 1600 black pixels become nonzero.
    VTMatrix binarySource(cv::Mat(40, 40, CV_8UC1, cv::Scalar(0)));
    binarySource.SetBinaryImage(true);
    binarySource.UpdateMatInfo();
    VTMatrix inverted;
    EXPECT_EQ(BinImgWithFillInnerSpace2(&binarySource, &inverted, 0, 0, 10, 1, true, 0), 0);
    EXPECT_EQ(cv::countNonZero(inverted.GetMat()), 1600);
}
