#include "KJQStatisticLocatorBasedOnPixelValue.h"
#include "PredetectionTestSupport.h"

namespace predetect_test {
namespace {

enum class Fill { kVerticalBars, kHorizontalBars, kBlack, kWhite, kWideVerticalBars };

// A 256x256 binary image whose first 16x16 block holds the pattern.
cv::Mat BlockImage(Fill fill)
{
    cv::Mat img(256, 256, CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool black = false;
            switch (fill) {
            case Fill::kVerticalBars: black = (x / 2) % 2 == 0; break;
            case Fill::kHorizontalBars: black = (y / 2) % 2 == 0; break;
            case Fill::kBlack: black = true; break;
            case Fill::kWhite: black = false; break;
            case Fill::kWideVerticalBars: black = (x / 4) % 2 == 0; break;
            }
            img.at<unsigned char>(y, x) = black ? 0 : 255;
        }
    return img;
}

TEST(SingleCodeTest, BarsAreOneCodeAndFlatBlocksAreNot)
{
    struct Case {
        Fill fill;
        bool verify;
        bool oneCode;
    } cases[] = {
        {Fill::kVerticalBars, false, true},   // the rows cross the bars
        {Fill::kHorizontalBars, false, true},  // the columns do
        {Fill::kBlack, false, false},
        {Fill::kWhite, false, false},
        {Fill::kWideVerticalBars, true, true},
        {Fill::kBlack, true, false},
        // The strict test refuses bars of 3 pixels or less that all share
        // one width: a screen pattern rather than a code.
        {Fill::kVerticalBars, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fill) * 10 + (c.verify ? 1 : 0));
        VTMatrix img = Matrix(BlockImage(c.fill), true);
        PixelStatisticModeParameter p;
        p.mode = PixelStatisticModeParameter::kBinary;
        p.blockSizeExponent = 4;
        KJQStatisticLocatorBasedOnPixelValue locator;
        ASSERT_TRUE(locator.PrepareRun(&img, p));
        EXPECT_EQ(locator.isOneBarcodeInRegion(&img, 0, 0, 0, c.verify), c.oneCode);
        EXPECT_EQ(locator.Block(0, 0, 0).singleCodeVerdict, c.oneCode ? 2 : 1);
    }
}

TEST(SingleCodeTest, VerdictIsKeptForTheRun)
{
    VTMatrix img = Matrix(BlockImage(Fill::kWhite), true);
    PixelStatisticModeParameter p;
    p.mode = PixelStatisticModeParameter::kBinary;
    p.blockSizeExponent = 4;
    KJQStatisticLocatorBasedOnPixelValue locator;
    ASSERT_TRUE(locator.PrepareRun(&img, p));
    EXPECT_FALSE(locator.isOneBarcodeInRegion(&img, 0, 0, 0, false));
    // New pixels are not looked at once the block is decided.
    VTMatrix bars = Matrix(BlockImage(Fill::kVerticalBars), true);
    EXPECT_FALSE(locator.isOneBarcodeInRegion(&bars, 0, 0, 0, false));
    locator.Block(0, 0, 0).singleCodeVerdict = 2;
    EXPECT_TRUE(locator.isOneBarcodeInRegion(&img, 0, 0, 0, false));
}

}  // namespace
}  // namespace predetect_test
