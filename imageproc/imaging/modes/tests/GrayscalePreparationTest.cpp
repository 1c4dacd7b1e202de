/*
 * Checks the steps that prepare a gray image: colour conversion, gray transformation, the test for
 * equalization, and enhancement. Many cases compare references rather than pixels, because a step
 * with nothing to do must hand back its input matrix itself, while a step that changes pixels must
 * return a new one. The smoothing and sharpening cases also read the mode struct after the call,
 * since completed sizes are written back into it.
 */
#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VTLX_ColourConversionModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_GrayscaleTransformationModeStruct.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

VTRef<VTMatrix> Colour(int rows, int cols)
{
    // OpenCV orders the channels blue, green, red. The largest value is red 220 in the right half
    // and blue 200 in the left, so the V channel tells the halves apart.
    cv::Mat m(rows, cols, CV_8UC3, cv::Scalar(30, 120, 220));
    m(cv::Rect(0, 0, cols / 2, rows)).setTo(cv::Scalar(200, 40, 10));
    return MakeRef<VTMatrix>(m);
}

// Two flat gray levels, distance apart.
VTRef<VTMatrix> TwoLevels(int low, int high)
{
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(high));
    m(cv::Rect(0, 0, 100, 200)).setTo(low);
    return MakeRef<VTMatrix>(m);
}

}  // namespace

TEST(ConversionToGrayImageByMode, OneChannelSharedAndHsvChannels)
{
    VTRef<VTMatrix> gray = TwoLevels(10, 200);
    VTLX_ColourConversionModeStruct hsv(CICM_HSV, VTLX_V_CHANNEL);
    VTRef<VTMatrix> out;
    EXPECT_TRUE(VT_ImageProcess::ConversionToGrayImageByMode(&hsv, gray, out));
    // An input with one channel is returned as it is, even though the mode asks for the V channel.
    EXPECT_EQ(out.get(), gray.get());

    VTRef<VTMatrix> colour = Colour(20, 20);
    VTRef<VTMatrix> v;
    ASSERT_TRUE(VT_ImageProcess::ConversionToGrayImageByMode(&hsv, colour, v));
    EXPECT_EQ(v->channels(), 1);
    EXPECT_EQ(v->GetMat().at<unsigned char>(0, 15), 220);  // V = max channel
    EXPECT_EQ(v->GetMat().at<unsigned char>(0, 0), 200);

    // HSV has three channels, numbered from 0, so 3 is out of range: the call must fail and leave
    // the null output null.
    hsv.referChannel = static_cast<VTLX_HSVChannel>(3);
    VTRef<VTMatrix> untouched;
    EXPECT_FALSE(VT_ImageProcess::ConversionToGrayImageByMode(&hsv, colour, untouched));
    EXPECT_FALSE(untouched);

    VTLX_ColourConversionModeStruct skip(CICM_SKIP, -1, -1, -1);
    // Skipping cannot turn a colour image into a gray one, so here it counts as failure, unlike
    // the skip modes of the later steps, which succeed and share their input.
    EXPECT_FALSE(VT_ImageProcess::ConversionToGrayImageByMode(&skip, colour, untouched));
    VTLX_ColourConversionModeStruct general;
    ASSERT_TRUE(VT_ImageProcess::ConversionToGrayImageByMode(&general, colour, untouched));
    EXPECT_EQ(untouched->channels(), 1);
}

TEST(GrayscaleTransformedImageByMode, OnlyInvertedChangesTheImage)
{
    VTRef<VTMatrix> gray = TwoLevels(10, 200);
    for (GrayscaleTransformationMode m : {GTM_AUTO, GTM_ORIGINAL, GTM_SKIP, GTM_REV}) {
        VTLX_GrayscaleTransformationModeStruct mode(m);
        VTRef<VTMatrix> out;
        EXPECT_TRUE(VT_ImageProcess::GrayscaleTransformedImageByMode(&mode, gray, out));
        EXPECT_EQ(out.get(), gray.get()) << m;
    }
    VTLX_GrayscaleTransformationModeStruct inverted(GTM_INVERTED);
    VTRef<VTMatrix> out;
    ASSERT_TRUE(VT_ImageProcess::GrayscaleTransformedImageByMode(&inverted, gray, out));
    EXPECT_NE(out.get(), gray.get());
    // Column 0 lies in the dark half: 255 - 10 = 245.
    EXPECT_EQ(out->GetMat().at<unsigned char>(0, 0), 245);
}

// Equalization is wanted when the distance between the gray levels is below a limit that grows
// with the sensitivity. A distance of 40 is under the limit of 50 but over 30, and 200 is under
// 204 but over 152. Sensitivity 0 refuses even the close pair, and 9 accepts even the far one.
TEST(IsImgNeedGrayEqualized, SensitivityLimits)
{
    VTRef<VTMatrix> close = TwoLevels(100, 140);  // 40 apart
    VTRef<VTMatrix> far = TwoLevels(20, 220);     // 200 apart
    EXPECT_FALSE(VT_ImageProcess::IsImgNeedGrayEqualized(close.get(), 0));
    EXPECT_TRUE(VT_ImageProcess::IsImgNeedGrayEqualized(far.get(), 9));
    EXPECT_TRUE(VT_ImageProcess::IsImgNeedGrayEqualized(close.get(), 5));   // limit 50
    EXPECT_FALSE(VT_ImageProcess::IsImgNeedGrayEqualized(close.get(), 3));  // limit 30
    EXPECT_FALSE(VT_ImageProcess::IsImgNeedGrayEqualized(far.get(), 7));    // limit 152
    EXPECT_TRUE(VT_ImageProcess::IsImgNeedGrayEqualized(far.get(), 8));     // limit 204
}

TEST(PreprocessGrayImgByMode, EqualizeSharesWhenNotNeeded)
{
    VTRef<VTMatrix> far = TwoLevels(20, 220);
    VTLX_GrayscaleEnhancementModeStruct mode;
    mode.mode = GEM_GRAY_EQUALIZE;
    // At the lowest step a distance of 200 is contrast enough, so the input is shared; at 9 the
    // same image is equalized.
    mode.sensitivity = 1;
    VTRef<VTMatrix> out;
    EXPECT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&mode, far, out));
    EXPECT_EQ(out.get(), far.get());
    mode.sensitivity = 9;
    VTRef<VTMatrix> equalized;
    EXPECT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&mode, far, equalized));
    EXPECT_NE(equalized.get(), far.get());
    // Column 199 is in the light half, and equalization moves the highest level present from 220
    // to 255.
    EXPECT_EQ(equalized->GetMat().at<unsigned char>(0, 199), 255);
}

TEST(PreprocessGrayImgByMode, SmoothingSizesAreCompletedAndWrittenBack)
{
    struct Case {
        int rows;
        int cols;
        int x;
        int y;
        int storedX;
        int storedY;
    };
    // A size of 0 means not given. If one of the two is given, the other copies it, as 4 and 0
    // become 4 and 4. If both are missing, the size follows the image: 100, 349 and 600 rows give
    // 7, 9 and 13.
    const Case cases[] = {
        {349, 500, 0, 0, 9, 9},
        {1000, 1000, 4, 0, 4, 4},
        {100, 100, 0, 0, 7, 7},
        {600, 600, 0, 0, 13, 13},
        {400, 400, 0, 6, 6, 6},
    };
    for (const Case& c : cases) {
        cv::Mat m(c.rows, c.cols, CV_8UC1, cv::Scalar(200));
        // A single dark pixel gives the blur something to spread. On a flat image every kernel
        // size would give the same result and the comparison would prove nothing.
        m.at<unsigned char>(c.rows / 2, c.cols / 2) = 0;
        VTRef<VTMatrix> gray = MakeRef<VTMatrix>(m);
        VTLX_GrayscaleEnhancementModeStruct mode;
        mode.mode = GEM_GRAY_SMOOTH;
        mode.smoothBlockSizeX = c.x;
        mode.smoothBlockSizeY = c.y;
        VTRef<VTMatrix> out;
        ASSERT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&mode, gray, out));
        // The mode keeps the completed size before it is made odd, so a 4 is stored as 4 although
        // the blur uses 5.
        EXPECT_EQ(mode.smoothBlockSizeX, c.storedX);
        EXPECT_EQ(mode.smoothBlockSizeY, c.storedY);
        // The blur runs with the completed size, made odd.
        const int k = c.storedX % 2 ? c.storedX : c.storedX + 1;
        cv::Mat expected;
        // GaussianBlur accepts odd sizes, so a stored 6 runs as 7. With sigma 0 OpenCV derives the
        // sigma from the kernel size, so a wrong size also changes the weights.
        cv::GaussianBlur(m, expected, cv::Size(k, k), 0, 0, cv::BORDER_REPLICATE);
        EXPECT_EQ(cv::countNonZero(expected != out->GetMat()), 0) << c.rows;
    }
}

// The modes in the loop succeed and share the input. Sharpening is the contrast: it returns a new
// matrix and writes the block size it used, 3, into the mode.
TEST(PreprocessGrayImgByMode, PassThroughModes)
{
    VTRef<VTMatrix> gray = TwoLevels(20, 220);
    for (GrayscaleEnhancementMode m : {GEM_SKIP, GEM_AUTO, GEM_GENERAL, GEM_REV}) {
        VTLX_GrayscaleEnhancementModeStruct mode;
        mode.mode = m;
        VTRef<VTMatrix> out;
        EXPECT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&mode, gray, out));
        EXPECT_EQ(out.get(), gray.get()) << m;
    }
    VTLX_GrayscaleEnhancementModeStruct sharpen;
    sharpen.mode = GEM_SHARPEN_SMOOTH;
    VTRef<VTMatrix> out;
    EXPECT_TRUE(VT_ImageProcess::PreprocessGrayImgByMode(&sharpen, gray, out));
    EXPECT_NE(out.get(), gray.get());
    EXPECT_EQ(sharpen.smoothBlockSizeX, 3);
}
