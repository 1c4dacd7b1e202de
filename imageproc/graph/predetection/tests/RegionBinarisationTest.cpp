/*
 * Checks how the locator turns a quadrilateral of a gray image into a binary one: the enlargement
 * factor, the output size and the effect of block statistics. PrepareRun has to come first, since
 * it sets up the blocks that the first test overwrites before binarising.
 */
#include "KJQStatisticLocatorBasedOnPixelValue.h"
#include "PredetectionTestSupport.h"

namespace predetect_test {
namespace {

// Small regions are binarised enlarged; whole blocks may be overridden by
// their statistics.
TEST(RegionBinarisation, SmallCropIsEnlargedAndBlocksOverride)
{
    cv::Mat gray(60, 100, CV_8UC1);
    // Gray is twice the column number, 0 to 198, so a threshold shows up as a position.
    for (int x = 0; x < gray.cols; ++x)
        gray.col(x).setTo(cv::Scalar(x * 2));
    VTMatrix img = Matrix(gray);
    PixelStatisticModeParameter p;
    p.mode = PixelStatisticModeParameter::kGray;
    KJQStatisticLocatorBasedOnPixelValue locator;
    ASSERT_TRUE(locator.PrepareRun(&img, p));
    ASSERT_EQ(locator.LevelCols(0), 4);
    ASSERT_EQ(locator.LevelRows(0), 2);
    // Clears the measured statistics, so that only the two blocks set below override anything.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            locator.Block(0, r, c) = ColorsInfoForSpatialIndex{};
    locator.Block(0, 0, 0).scores[1] = 85;  // white whatever the binarisation says
    locator.Block(0, 1, 1).flags = 0x20;  // thresholded at its own level
    locator.Block(0, 1, 1).scores[2] = 100;

    const VTPoint_<int> quad[4] = {{0, 0}, {99, 0}, {99, 59}, {0, 59}};
    VTMatrix binary;
    const int f = locator.GetBinImageWithCalculatedThreshold(binary, quad);
    EXPECT_EQ(f, 5);  // 256 / 60 + 1
    ASSERT_EQ(binary.cols(), 500);
    ASSERT_EQ(binary.rows(), 300);
    const cv::Mat& b = binary.GetMat();
    // Block (0, 0) is 32 pixels a side, 160 after enlarging. Its grays are only 0 to 62, so white
    // can come only from the override.
    EXPECT_EQ(cv::countNonZero(b(cv::Rect(0, 0, 160, 160))), 160 * 160);
    // Block (1, 1): source columns 32..63 hold 64..126; 100 is reached at 50.
    const cv::Mat cell = b(cv::Rect(160, 160, 160, 140));
    // Column 50 lies (50 - 32) * 5 = 90 columns into the cell. Columns 80 to 99 around that
    // crossing are left unchecked.
    EXPECT_EQ(cv::countNonZero(cell(cv::Rect(0, 0, 80, 140))), 0);
    EXPECT_EQ(cv::countNonZero(cell(cv::Rect(100, 0, 60, 140))), 60 * 140);
}

TEST(RegionBinarisation, LargeCropIsNotEnlarged)
{
    VTMatrix img = Matrix(cv::Mat(320, 400, CV_8UC1, cv::Scalar(128)));
    PixelStatisticModeParameter p;
    p.mode = PixelStatisticModeParameter::kGray;
    KJQStatisticLocatorBasedOnPixelValue locator;
    ASSERT_TRUE(locator.PrepareRun(&img, p));
    // The crop is 300 by 257, just over 256 on its short side. The output is rounded up to whole
    // blocks of 32: 10 * 32 = 320 and 9 * 32 = 288.
    const VTPoint_<int> quad[4] = {{0, 0}, {299, 0}, {299, 256}, {0, 256}};
    VTMatrix binary;
    EXPECT_EQ(locator.GetBinImageWithCalculatedThreshold(binary, quad), 1);
    EXPECT_EQ(binary.cols(), 320);
    EXPECT_EQ(binary.rows(), 288);
}

}  // namespace
}  // namespace predetect_test
