/*
 * Checks the three binarizers and the conversion from bit grids to images against synthetic
 * pictures whose right answer can be computed. Most pictures are flat grey or a checkerboard of
 * 6-pixel squares; checker draws the board and expectedDark predicts it, so the two must use the
 * same formula. The tests cover both output forms, a BitMatrix with true for dark and an image
 * with 255 for dark, as well as the cases in which a binarizer returns nothing.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "twod/common/BinarizerToNothing.h"
#include "twod/common/BitMatrixConversion.h"
#include "twod/common/GlobalHistogramBinarizer.h"
#include "twod/common/HybridBinarizer.h"

namespace {

using veltrosan::VTMatrix;
using veltrosan::VTRef;
using zxing::BitArray;
using zxing::BitMatrix;

VTRef<VTMatrix> uniform(int rows, int cols, int value)
{
    return VTRef<VTMatrix>(new VTMatrix(rows, cols, CV_8UC1, value, true));
}

// Dark squares of 6 px on light ground, a little grey noise on both.
VTRef<VTMatrix> checker(int rows, int cols, int dark, int light)
{
    VTRef<VTMatrix> image = uniform(rows, cols, light);
    // The noise term runs from 0 to 4, so dark 40 becomes 40 to 44. At (6, 0) the square index is
    // 1, which is dark, and the pixel is 40 + 42 % 5 = 42.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            image->GetMat().at<unsigned char>(y, x) =
                static_cast<unsigned char>((((x / 6) + (y / 6)) % 2 ? dark : light) + (x * 7 + y * 3) % 5);
    return image;
}

// Repeats the parity rule of checker; change both together or the comparisons lose their meaning.
bool expectedDark(int x, int y)
{
    return ((x / 6) + (y / 6)) % 2 == 1;
}

TEST(HybridBinarizerTest, BlockSizeFollowsTheImageSize)
{
    // This image has the larger area and the longer side, yet gets the smaller blocks; just its
    // shorter side, 1000 against 1024, is the lesser one.
    zxing::HybridBinarizer small(uniform(2000, 1000, 128));
    EXPECT_EQ(small.getBlockSize(), 8);
    zxing::HybridBinarizer large(uniform(1024, 1024, 128));
    EXPECT_EQ(large.getBlockSize(), 64);
    // An explicit power overrides the choice by size: 2 to the 4th is 16.
    zxing::HybridBinarizer given(uniform(100, 100, 128), 4);
    EXPECT_EQ(given.getBlockSize(), 16);
}

TEST(HybridBinarizerTest, ThresholdsACheckerboardInBothModes)
{
    VTRef<VTMatrix> image = checker(96, 120, 40, 200);
    zxing::HybridBinarizer grid(image);
    VTRef<BitMatrix> bits = grid.getBlackMatrix();
    ASSERT_TRUE(bits);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(bits->get(x, y), expectedDark(x, y)) << x << "," << y;
    VTRef<BitArray> row;
    // Pixel (6, 7) lies in square (1, 1), a light one; the row must agree with the matrix there.
    ASSERT_TRUE(grid.getBlackRow(7, row));
    EXPECT_EQ(row->get(6), bits->get(6, 7));

    // With the last argument true the binarizer yields an image only, so the matrix and row calls
    // must come back empty-handed.
    zxing::HybridBinarizer imageMode(image, 0, false, true);
    EXPECT_FALSE(imageMode.getBlackMatrix());
    VTRef<BitArray> none;
    EXPECT_FALSE(imageMode.getBlackRow(0, none));
    VTRef<VTMatrix> binary = imageMode.GetBinVTMatrix();
    ASSERT_TRUE(binary);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(binary->GetMat().at<unsigned char>(y, x), expectedDark(x, y) ? 255 : 0);

    // Inversion swaps the roles: (0, 0) is light and gets set, (6, 0) is dark and stays clear.
    zxing::HybridBinarizer inverted(image, 0, true, false);
    ASSERT_TRUE(inverted.getBlackMatrix());
    EXPECT_EQ(inverted.getBlackMatrix()->get(0, 0), true) << "inversion marks the light ground";
    EXPECT_EQ(inverted.getBlackMatrix()->get(6, 0), false);
}

TEST(HybridBinarizerTest, ReadsRowsThroughTheStrideOfAView)
{
    // A view into a wider image: its rows are not contiguous.
    VTRef<VTMatrix> wide = checker(96, 200, 40, 200);
    cv::Mat view = wide->GetMat()(cv::Rect(0, 0, 120, 96));
    ASSERT_FALSE(view.isContinuous());
    VTRef<VTMatrix> source(new VTMatrix(view));
    source->GetMat() = view;  // keep the stride of the view
    // Guards the setup: were the rows packed to 120 bytes, the loop below would pass without
    // testing the stride at all.
    ASSERT_GT(static_cast<int>(source->GetMat().step[0]), 120);
    zxing::HybridBinarizer binarizer(source);
    VTRef<BitMatrix> bits = binarizer.getBlackMatrix();
    ASSERT_TRUE(bits);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(bits->get(x, y), expectedDark(x, y)) << x << "," << y;
}

TEST(HybridBinarizerTest, SmallAndNarrowImages)
{
    // 30 x 30 with blocks of 8 (minimum 40): the global histogram path.
    VTRef<VTMatrix> small = checker(30, 30, 30, 220);
    zxing::HybridBinarizer global(small, 3);
    VTRef<BitMatrix> g = global.getBlackMatrix();
    ASSERT_TRUE(g);
    // Column 8 falls in square 1 and row 2 in square 0, an odd sum and so dark; (2, 2) is in
    // square (0, 0), which is light.
    EXPECT_TRUE(g->get(8, 2));
    EXPECT_FALSE(g->get(2, 2));
    // 30 wide, 60 high: the block path with four block columns.
    VTRef<VTMatrix> narrow = checker(60, 30, 30, 220);
    zxing::HybridBinarizer blocks(narrow, 3);
    VTRef<BitMatrix> b = blocks.getBlackMatrix();
    ASSERT_TRUE(b);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(b->get(x, y), expectedDark(x, y)) << x << "," << y;
    // Uniform grey: flat blocks get half their value, nothing is dark.
    zxing::HybridBinarizer flat(uniform(80, 80, 90));
    ASSERT_TRUE(flat.getBlackMatrix());
    EXPECT_FALSE(flat.getBlackMatrix()->getTopLeftOnBitInner());
}

TEST(GlobalHistogramBinarizerTest, UniformImagesAndRows)
{
    // Two flat images end differently: at 20 there is no matrix and no row, while at 150 there is
    // a matrix with no bit set. Callers have to handle both.
    zxing::GlobalHistogramBinarizer dark(uniform(50, 50, 20));
    EXPECT_FALSE(dark.getBlackMatrix());
    VTRef<BitArray> row;
    EXPECT_FALSE(dark.getBlackRow(3, row));

    zxing::GlobalHistogramBinarizer grey(uniform(50, 50, 150));
    VTRef<BitMatrix> none = grey.getBlackMatrix();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->getTopLeftOnBitInner());

    // In row 3 columns 0, 8 and 13 lie in squares 0, 1 and 2, hence light, dark, light.
    zxing::GlobalHistogramBinarizer bars(checker(60, 60, 30, 220));
    ASSERT_TRUE(bars.getBlackRow(3, row));
    EXPECT_FALSE(row->get(0));
    EXPECT_TRUE(row->get(8));
    EXPECT_FALSE(row->get(13));
    VTRef<BitMatrix> all = bars.getBlackMatrix();
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->get(6, 0));
    EXPECT_FALSE(all->get(0, 0));
}

TEST(BinarizerToNothingTest, FixedThreshold)
{
    VTRef<VTMatrix> image = uniform(3, 100, 0);
    zxing::BinarizerToNothing binarizer(image);
    VTRef<BitArray> row;
    ASSERT_TRUE(binarizer.getBlackRow(1, row));
    // The whole image is black, yet the first and last pixels of a row are reported as clear. The
    // matrix has no such border, as the check of (0, 0) below shows.
    EXPECT_FALSE(row->get(0));
    EXPECT_FALSE(row->get(99));
    EXPECT_TRUE(row->get(1));
    EXPECT_TRUE(row->get(98));
    VTRef<BitMatrix> all = binarizer.getBlackMatrix();
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->get(0, 0));

    // One pixel of 100 among zeros shows which side of the fixed threshold each value falls on: 0
    // turns into 255 and 100 turns into 0.
    image->GetMat().at<unsigned char>(1, 5) = 100;
    zxing::BinarizerToNothing imageMode(image, true);
    VTRef<VTMatrix> binary = imageMode.GetBinVTMatrix();
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->GetMat().at<unsigned char>(1, 4), 255);
    EXPECT_EQ(binary->GetMat().at<unsigned char>(1, 5), 0);
    EXPECT_TRUE(imageMode.createBinarizer(image));
}

TEST(BitMatrixConversionTest, ModulesBecomeBlocks)
{
    // Module 1 of a 2 x 1 grid at scale 3 fills columns 3 to 5 of a 6 x 3 image.
    BitMatrix grid(2, 1);
    grid.set(1, 0);
    VTRef<VTMatrix> image = zxing::BitMatrixSampleConvertToVTMatrix(grid, 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rows(), 3);
    EXPECT_EQ(image->cols(), 6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(image->GetMat().at<unsigned char>(r, c), c >= 3 ? 255 : 0);
    VTRef<VTMatrix> one = zxing::BitMatrixConvertToVTMatrix(grid);
    EXPECT_EQ(one->cols(), 2);
    // A scale of 0 has no valid image size and must give a null reference.
    EXPECT_FALSE(zxing::BitMatrixSampleConvertToVTMatrix(grid, 0));
}

}  // namespace
