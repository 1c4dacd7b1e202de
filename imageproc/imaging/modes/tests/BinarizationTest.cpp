/*
 * Pins down the numeric rules of binarisation on small synthetic images whose right answer can be
 * worked out by hand. The BinarizeImage tests cover window sizes, the BinarizeImgByMode tests
 * cover mode handling and failure, and the others cover plain thresholds and morphology kernels.
 * Throughout, 255 in the output stands for dark ink and 0 for background. Results that a call
 * should leave alone are preset to a recognisable value and compared afterwards.
 */
#include <cstdint>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "ModesTestSupport.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Gray noise-free ramp of the given size.
VTRef<VTMatrix> Ramp(int rows, int cols)
{
    // Values wrap at 256: row 0 climbs by 7 to 252 at column 36 and goes on with 3 at column 37.
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = static_cast<unsigned char>((x * 7 + y * 3) % 256);
    return MakeRef<VTMatrix>(m);
}

// Fields other than the mode keep their defaults, so a test sets just the ones it is about.
VTLX_BinarizationModeStruct ModeOf(BinarizationMode m)
{
    VTLX_BinarizationModeStruct mode;
    mode.mode = m;
    return mode;
}

}  // namespace

TEST(BinarizeImage, AutomaticWindowFollowsImageArea)
{
    struct Case {
        int rows;
        int cols;
        int expected;
    };
    // Both limits belong to the larger window: one column fewer than 1500 at 1000 rows still gives
    // 21, while exactly 1,500,000 pixels gives 51.
    const Case cases[] = {
        {1000, 1499, 21},  // 1,499,000 pixels
        {1000, 1500, 51},  // exactly 1,500,000
        {1500, 2499, 51},  // 3,748,500
        {1500, 2500, 101}, // exactly 3,750,000
    };
    for (const Case& c : cases) {
        VTRef<VTMatrix> gray = Ramp(c.rows, c.cols);
        VTMatrix binary;
        int used[2] = {0, 0};
        // The sizes 0 and -3 both ask for the automatic window, so the two directions must report
        // the same value.
        VT_ImageProcess::BinarizeImage(gray.get(), &binary, 0, -3, 10, 0, -1, -1, nullptr, used);
        EXPECT_EQ(used[0], c.expected) << c.rows << "x" << c.cols;
        EXPECT_EQ(used[1], c.expected) << c.rows << "x" << c.cols;
        EXPECT_TRUE(binary.IsBinaryImage());
    }
}

TEST(BinarizeImage, GivenWindowsAreMadeOddAndAtLeastThree)
{
    VTRef<VTMatrix> gray = Ramp(200, 200);
    // Even sizes go up by one, 8 to 9, and 1 is raised to 3. A negative size means automatic,
    // which is 21 for these 40,000 pixels; 15 is already valid and stays.
    const int cases[][2] = {{8, 9}, {1, 3}, {2, 3}, {-5, 21}, {15, 15}};
    for (const auto& c : cases) {
        VTMatrix binary;
        int used[2] = {0, 0};
        VT_ImageProcess::BinarizeImage(gray.get(), &binary, c[0], c[0], 10, 0, -1, -1, nullptr, used);
        EXPECT_EQ(used[0], c[1]) << c[0];
    }
}

TEST(BinarizeImage, TinyImageIsLeftAloneAndBinarySourceIsCopied)
{
    VTRef<VTMatrix> tiny = Ramp(2, 50);
    VTMatrix out;
    int used[2] = {0, 0};
    // Two rows are too few: the output stays empty and the reported window keeps its preset 0.
    VT_ImageProcess::BinarizeImage(tiny.get(), &out, 0, 0, 10, 0, -1, -1, nullptr, used);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(used[0], 0);

    cv::Mat bin(20, 20, CV_8UC1, cv::Scalar(0));
    bin(cv::Rect(5, 5, 5, 5)).setTo(255);
    VTMatrix source(bin);
    // The flag is what marks the source as binary; its pixel values alone are not declared to be
    // so.
    source.SetBinaryImage(true);
    VTMatrix copy;
    VT_ImageProcess::BinarizeImage(&source, &copy, 0, 0, 10, 0, -1, -1, nullptr, used);
    EXPECT_EQ(cv::countNonZero(copy.GetMat() != bin), 0);
}

TEST(BinarizeImgByMode, AutoResetsTheCallersModeToAutomaticValues)
{
    VTRef<VTMatrix> gray = Ramp(300, 300);
    VTLX_BinarizationModeStruct mode = ModeOf(BM_AUTO);
    mode.blockSizeX = 31;
    mode.blockSizeY = 31;
    mode.thresholdCompensation = 3;
    mode.morphOperationKernelSizeX = 5;
    VTRef<VTMatrix> binary;
    int used = 0;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, &used, nullptr));
    // The caller's 31 is ignored: 90,000 pixels give the automatic window of 21. The mode is
    // passed by pointer, so the reset values below show up in the caller's own object.
    EXPECT_EQ(used, 21);
    EXPECT_EQ(mode.blockSizeX, 0);
    EXPECT_EQ(mode.blockSizeY, 0);
    EXPECT_EQ(mode.thresholdCompensation, 10);
    EXPECT_EQ(mode.morphOperationKernelSizeX, -1);
}

TEST(BinarizeImgByMode, ThresholdModeMarksExactlyTheDarkValues)
{
    cv::Mat m(16, 16, CV_8UC1);
    // Each gray level appears once, at row i / 16 and column i % 16, so i serves as both position
    // and value.
    for (int i = 0; i < 256; ++i)
        m.at<unsigned char>(i / 16, i % 16) = static_cast<unsigned char>(i);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(m);
    VTLX_BinarizationModeStruct mode = ModeOf(BM_THRESHOLD);
    mode.binarizationThreshold = 128;
    VTRef<VTMatrix> binary;
    // A threshold run has no window to report, so this preset must survive the call.
    int used = -7;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, &used, nullptr));
    EXPECT_EQ(used, -7);
    // The threshold itself counts as dark: 128 becomes 255 and 129 becomes 0.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(binary->GetMat().at<unsigned char>(i / 16, i % 16), i <= 128 ? 255 : 0) << i;
}

TEST(BinarizeImageByThresholdValue, EveryPixelOfEveryRowWidthFollowsItsLevels)
{
    // Widths around the vector lengths leave tails of every size; a band
    // whose upper level is not above the lower one marks nothing.
    struct Levels {
        int low;
        int upper;  // -1: at or below low is dark
    };
    for (int cols : {1, 15, 16, 17, 31, 33, 64, 67}) {
        cv::Mat m(5, cols, CV_8UC1);
        // Seeding with the width gives the same pixels on every run, so a failure can be repeated.
        cv::RNG(static_cast<std::uint64_t>(cols)).fill(m, cv::RNG::UNIFORM, 0, 256);
        // The extremes are forced into the first and last pixel, so a low level of 0 has something
        // to mark and the final tail pixel is always 255.
        m.at<unsigned char>(0, 0) = 0;
        m.at<unsigned char>(4, cols - 1) = 255;
        const VTRef<VTMatrix> gray = MakeRef<VTMatrix>(m);
        for (Levels l : {Levels{0, -1}, Levels{127, -1}, Levels{255, -1}, Levels{40, 200}, Levels{200, 40}}) {
            VTRef<VTMatrix> binary =
                VT_ImageProcess::BinarizeImageByThresholdValue(gray.get(), static_cast<unsigned char>(l.low), l.upper);
            ASSERT_TRUE(binary) << cols;
            int wrong = 0;
            for (int y = 0; y < m.rows; ++y) {
                for (int x = 0; x < cols; ++x) {
                    const int v = m.at<unsigned char>(y, x);
                    // The lower level is included and the upper one is not: 40 and 200 mark 40 to
                    // 199, while 200 and 40 can match no value.
                    const bool dark = l.upper == -1 ? v <= l.low : v >= l.low && v < l.upper;
                    wrong += binary->GetMat().at<unsigned char>(y, x) != (dark ? 255 : 0);
                }
            }
            EXPECT_EQ(wrong, 0) << cols << " columns, levels " << l.low << " " << l.upper;
        }
    }
}

TEST(BinarizeImgByMode, ThresholdWithoutCriticalLevelsFallsBackToTwoLevelSplit)
{
    // Four rows leave the sampled histogram empty: no critical gray levels.
    cv::Mat m(4, 100, CV_8UC1, cv::Scalar(200));
    m(cv::Rect(0, 0, 50, 4)).setTo(40);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(m);
    // Guards the premise: if a critical level were found here, the run below would not reach the
    // fallback.
    ASSERT_EQ(VT_ImageProcess::CalcGrayImageBinarizationThresholdVaule(gray.get(), -1, -1, -1, -1), -1);
    VTLX_BinarizationModeStruct mode = ModeOf(BM_THRESHOLD);
    VTRef<VTMatrix> binary;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, nullptr, nullptr));
    // The light half never becomes ink; the dark half does.
    EXPECT_EQ(cv::countNonZero(binary->GetMat()(cv::Rect(50, 0, 50, 4))), 0);
    EXPECT_EQ(cv::countNonZero(binary->GetMat()(cv::Rect(0, 0, 50, 4))), 50 * 4);
}

TEST(BinarizeImgByMode, SkipReservedAndMissingSourceFailWithOutputUntouched)
{
    VTRef<VTMatrix> gray = Ramp(50, 50);
    VTRef<VTMatrix> before = MakeRef<VTMatrix>();
    for (BinarizationMode m : {BM_SKIP, BM_REV, static_cast<BinarizationMode>(3)}) {
        VTLX_BinarizationModeStruct mode = ModeOf(m);
        // Starts out sharing the earlier image, so comparing pointers reveals any replacement,
        // even by an equally empty image.
        VTRef<VTMatrix> binary = before;
        EXPECT_FALSE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, binary, 1, 0, nullptr, nullptr));
        EXPECT_EQ(binary.get(), before.get());
    }
    VTLX_BinarizationModeStruct mode = ModeOf(BM_LOCAL_BLOCK);
    VTRef<VTMatrix> none;
    VTRef<VTMatrix> binary;
    // A null source must fail too, and must not create an output.
    EXPECT_FALSE(VT_ImageProcess::BinarizeImgByMode(&mode, none, binary, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(binary);
}

TEST(MorphBinImgByMode, KernelSizesByImageSideAndCaps)
{
    // A single foreground pixel dilated shows the kernel size.
    struct Case {
        int rows;
        int cols;
        int kx;
        int ky;
        int expectedW;
        int expectedH;
    };
    // The automatic kernel steps from 3 to 5 when the shorter side reaches 100. In the third case
    // the height takes the width's 40 before the width is cut to 25. In the last one the missing
    // width takes the height's 7.
    const Case cases[] = {
        {99, 300, 0, 0, 3, 3},    // shorter side 99
        {100, 300, 0, 0, 5, 5},   // shorter side 100
        {400, 200, 40, -1, 25, 40},  // kx cut to 200 >> 3; ky takes kx
        {300, 300, -1, 7, 7, 7},
    };
    for (const Case& c : cases) {
        cv::Mat m(c.rows, c.cols, CV_8UC1, cv::Scalar(0));
        // The pixel sits in the middle so that even the 25 x 40 kernel grows inside the image and
        // the bounding box is not clipped.
        m.at<unsigned char>(c.rows / 2, c.cols / 2) = 255;
        VTMatrix binary(m);
        binary.SetBinaryImage(true);
        VTLX_BinarizationModeStruct mode;
        mode.morphOperation = VTLX_MO_DILATE;
        mode.morphOperationKernelSizeX = c.kx;
        mode.morphOperationKernelSizeY = c.ky;
        VTRef<VTMatrix> out = VT_ImageProcess::MorphBinImgByMode(&mode, &binary);
        ASSERT_TRUE(out);
        const cv::Rect box = cv::boundingRect(out->GetMat());
        EXPECT_EQ(box.width, c.expectedW) << c.rows << "x" << c.cols;
        EXPECT_EQ(box.height, c.expectedH) << c.rows << "x" << c.cols;
    }
}

TEST(BinarizeImgByMode, MorphologyRunsOnlyWhenBothKernelSizesAreGiven)
{
    cv::Mat m(120, 120, CV_8UC1, cv::Scalar(220));
    m(cv::Rect(40, 40, 20, 20)).setTo(20);
    VTRef<VTMatrix> gray = MakeRef<VTMatrix>(m);
    VTLX_BinarizationModeStruct mode = ModeOf(BM_THRESHOLD);
    mode.binarizationThreshold = 128;
    mode.morphOperation = VTLX_MO_DILATE;
    VTRef<VTMatrix> plain;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, plain, 1, 0, nullptr, nullptr));
    // Dilation is requested, but the kernel sizes are still at their defaults, so the 20 x 20
    // square keeps its 400 pixels.
    EXPECT_EQ(cv::countNonZero(plain->GetMat()), 400);

    // Zero counts as given and asks for the automatic size, unlike the default. The 5 x 5 kernel
    // adds two pixels on each side, turning 20 into 24.
    mode.morphOperationKernelSizeX = 0;
    mode.morphOperationKernelSizeY = 0;
    VTRef<VTMatrix> dilated;
    VTRef<VTMatrix> beforeMorph;
    ASSERT_TRUE(VT_ImageProcess::BinarizeImgByMode(&mode, gray, dilated, 1, 0, nullptr, &beforeMorph));
    EXPECT_EQ(cv::countNonZero(dilated->GetMat()), 24 * 24);  // 5 x 5 kernel for side 120
    // The extra output holds the image as it was before the dilation.
    EXPECT_EQ(cv::countNonZero(beforeMorph->GetMat()), 400);
}
