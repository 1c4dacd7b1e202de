/*
 * Checks texture removal and a set of image measures in VT_ImageProcess against small synthetic
 * pictures whose answers can be worked out by hand. The texture tests pass a gray picture together
 * with a binary one of stripes: the binary one supplies the stripe width, and mode structs decide
 * whether and how a new binary image is made. The remaining tests cover sharpness, downscaling,
 * region and circle scores, gray projections, mask regions and the blocks under a search sector.
 * Several also pin what degenerate input returns, mostly 0.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "ModesTestSupport.h"
#include "falvex/VTLX_BinarizationModeStruct.h"
#include "falvex/VTLX_GrayscaleEnhancementModeStruct.h"
#include "falvex/VTLX_TextureDetectionModeStruct.h"
#include "falvex/VT_ImageProcess.h"

using namespace veltrosan;
using namespace modes_test;

namespace {

// Here period is the width of one stripe, so a full dark and light cycle takes twice as many
// columns: with 3, columns 0 to 2 are 0, columns 3 to 5 are 255, and the measured width is 6.
VTRef<VTMatrix> StripedBinary(int rows, int cols, int period)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int x = 0; x < cols; ++x)
        m.col(x).setTo((x % (2 * period)) < period ? 0 : 255);
    VTRef<VTMatrix> out = MakeRef<VTMatrix>(m);
    out->SetBinaryImage(true);
    out->UpdateMatInfo();
    return out;
}

// Has the same stripe layout as StripedBinary, so a width measured on one fits the other, but with
// two gray levels and without the binary flag.
VTRef<VTMatrix> StripedGray(int rows, int cols, int period)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int x = 0; x < cols; ++x)
        m.col(x).setTo((x % (2 * period)) < period ? 60 : 200);
    return MakeRef<VTMatrix>(m);
}

}  // namespace

TEST(ProcessTextureByMode, SkipModeLeavesEverythingAlone)
{
    VTLX_TextureDetectionModeStruct texture(TDM_SKIP, 5);
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    VTLX_BinarizationModeStruct binarization;
    VTRef<VTMatrix> gray = StripedGray(300, 300, 3);
    VTRef<VTMatrix> textureBinary = StripedBinary(300, 300, 3);
    VTRef<VTMatrix> enhanced, binary;
    // An arbitrary start value that shows the skipped call does not write the width.
    int width = 42;
    EXPECT_FALSE(VT_ImageProcess::ProcessTextureByMode(&texture, &enhancement, &binarization, gray, textureBinary,
                                                       enhanced, binary, width, 1, 0, nullptr));
    EXPECT_EQ(width, 42);
    EXPECT_FALSE(binary);
}

TEST(ProcessTextureByMode, StripedGrayIsBlurredAndBinarised)
{
    VTLX_TextureDetectionModeStruct texture(TDM_AUTO, 5);
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    VTLX_BinarizationModeStruct binarization;
    VTRef<VTMatrix> gray = StripedGray(1000, 1000, 3);
    VTRef<VTMatrix> textureBinary = StripedBinary(1000, 1000, 3);
    VTRef<VTMatrix> enhanced, binary;
    int width = 0;
    ASSERT_TRUE(VT_ImageProcess::ProcessTextureByMode(&texture, &enhancement, &binarization, gray, textureBinary,
                                                      enhanced, binary, width, 1, 0, nullptr));
    EXPECT_EQ(width, 6);
    ASSERT_TRUE(binary);
    // A 13 x 13 blur flattens the 6-pixel period: far fewer edges than stripes.
    EXPECT_LT(cv::countNonZero(binary->GetMat()), 1000 * 1000 / 4);
}

TEST(ProcessTextureByMode, FailingBinarisationIsReported)
{
    VTLX_TextureDetectionModeStruct texture(TDM_AUTO, 5);
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    VTLX_BinarizationModeStruct binarization;
    // The pictures and texture mode are those of the preceding successful test, so the
    // binarization mode alone turns the result into false.
    binarization.mode = BM_SKIP;
    VTRef<VTMatrix> gray = StripedGray(1000, 1000, 3);
    VTRef<VTMatrix> textureBinary = StripedBinary(1000, 1000, 3);
    VTRef<VTMatrix> enhanced, binary;
    int width = 0;
    EXPECT_FALSE(VT_ImageProcess::ProcessTextureByMode(&texture, &enhancement, &binarization, gray, textureBinary,
                                                       enhanced, binary, width, 1, 0, nullptr));
}

TEST(ProcessTextureByMode, BinaryInputIsOpenedUnlessTooElongated)
{
    VTLX_TextureDetectionModeStruct texture(TDM_GENERAL_WIDTH_CONCENTRATION, 9);  // every line passes
    VTLX_GrayscaleEnhancementModeStruct enhancement;
    VTLX_BinarizationModeStruct binarization;
    // This time the gray argument itself carries the binary flag. Its stripes are 3 wide and would
    // survive a 3 x 3 opening, so the empty result at the end shows that the picture opened is the
    // texture binary, with its stripes of 2.
    VTRef<VTMatrix> gray = StripedBinary(100, 100, 3);
    VTRef<VTMatrix> enhanced, binary;
    int width = 0;
    // 450 / 100 = 4.5 is too elongated and leaves binary unset, whereas 350 / 100 = 3.5 further
    // down is accepted.
    VTRef<VTMatrix> elongated = StripedBinary(100, 450, 3);
    EXPECT_FALSE(VT_ImageProcess::ProcessTextureByMode(&texture, &enhancement, &binarization, gray, elongated,
                                                       enhanced, binary, width, 1, 0, nullptr));
    EXPECT_FALSE(binary);
    VTRef<VTMatrix> wide = StripedBinary(100, 350, 2);
    ASSERT_TRUE(VT_ImageProcess::ProcessTextureByMode(&texture, &enhancement, &binarization, gray, wide, enhanced,
                                                      binary, width, 1, 0, nullptr));
    EXPECT_EQ(width, 0);
    // Opening with a 3 x 3 kernel removes 2-pixel stripes entirely.
    EXPECT_EQ(cv::countNonZero(binary->GetMat()), 0);
}

TEST(CalImgClarity, DirectionsAndDepth)
{
    cv::Mat row = (cv::Mat_<unsigned char>(1, 4) << 0, 10, 5, 50);
    VTMatrix oneRow(row);
    // The flag picks the direction of the summed absolute differences: true compares neighbours
    // along a row, false along a column. A single row has no vertical neighbours and gives 0; the
    // single column gives 100 + 60 = 160.
    EXPECT_EQ(VT_ImageProcess::CalImgClarity(&oneRow, false), 0);
    EXPECT_EQ(VT_ImageProcess::CalImgClarity(&oneRow, true), 10 + 5 + 45);
    cv::Mat col = (cv::Mat_<unsigned char>(3, 1) << 0, 100, 40);
    VTMatrix oneCol(col);
    EXPECT_EQ(VT_ImageProcess::CalImgClarity(&oneCol, false), 160);
    VTMatrix deep(cv::Mat(10, 10, CV_16UC1, cv::Scalar(1000)));
    EXPECT_EQ(VT_ImageProcess::CalImgClarity(&deep, true), 0);
}

TEST(ScaleImageForLocation, HalvesUntilTheShortSideFits)
{
    VTRef<VTMatrix> image = MakeRef<VTMatrix>(cv::Mat(1000, 3000, CV_8UC1, cv::Scalar(9)));
    VTRef<VTMatrix> scaled;
    // The short side goes 1000, 500, 250 and stops once it is at most 300. The return value is the
    // total factor, 4, and the long side shrinks with it to 750.
    EXPECT_EQ(VT_ImageProcess::ScaleImageForLocation(image, scaled, 300), 4);
    EXPECT_EQ(scaled->rows(), 250);
    EXPECT_EQ(scaled->cols(), 750);
    // A short side equal to the limit already fits, and a limit of 0 turns scaling off. Both hand
    // back the very same object with factor 1, so a caller that changes the result would change
    // its input too.
    for (int limit : {1000, 0}) {
        VTRef<VTMatrix> same;
        EXPECT_EQ(VT_ImageProcess::ScaleImageForLocation(image, same, limit), 1);
        EXPECT_EQ(same.get(), image.get());
    }
    // A null image is told apart from an unscaled one by factor 0.
    VTRef<VTMatrix> none;
    EXPECT_EQ(VT_ImageProcess::ScaleImageForLocation(none, scaled, 300), 0);
}

TEST(CalcRegionCouldBeBarcodeScore, SmallAndOutsideRegionsScoreZero)
{
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(230));
    // Draws 15 dark bars, 4 wide and 8 apart, from x = 40 to 155, so the 120 x 120 region at (40,
    // 40) holds all of them.
    for (int x = 40; x < 160; x += 8)
        m(cv::Rect(x, 40, 4, 120)).setTo(20);
    VTMatrix image(m);
    EXPECT_EQ(VT_ImageProcess::CalcRegionCouldBeBarcodeScore(&image, VTRect_<int>(40, 40, 15, 100)), 0);
    EXPECT_EQ(VT_ImageProcess::CalcRegionCouldBeBarcodeScore(&image, VTRect_<int>(400, 400, 100, 100)), 0);
    const int bars = VT_ImageProcess::CalcRegionCouldBeBarcodeScore(&image, VTRect_<int>(40, 40, 120, 120));
    VTMatrix flat(cv::Mat(200, 200, CV_8UC1, cv::Scalar(128)));
    const int blank = VT_ImageProcess::CalcRegionCouldBeBarcodeScore(&flat, VTRect_<int>(40, 40, 120, 120));
    // Only a difference is required; the test does not say which of the two scores is higher.
    EXPECT_NE(bars, blank);
}

TEST(GetImgGrayProjection, PlainAndTrimmedMeans)
{
    cv::Mat m = (cv::Mat_<unsigned char>(3, 2) << 255, 0, 155, 100, 205, 250);
    VTMatrix image(m);
    // The arguments are first and last column, then first and last row, all inclusive. Values are
    // inverted before averaging, so darker pixels count more: 255, 155, 205 become 0, 100, 50.
    VTArrayRef<double> plain = VT_ImageProcess::GetImgGrayProjection(&image, 0, 1, 0, 2, false);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_DOUBLE_EQ(plain[0], (0 + 100 + 50) / 3.0);
    VTArrayRef<double> trimmed = VT_ImageProcess::GetImgGrayProjection(&image, 0, 1, 0, 2, true);
    EXPECT_DOUBLE_EQ(trimmed[0], 50.0);  // middle of 0, 100, 50
    EXPECT_DOUBLE_EQ(trimmed[1], 155.0);  // middle of 255, 155, 5

    cv::Mat ten(10, 1, CV_8UC1);
    for (int i = 0; i < 10; ++i)
        ten.at<unsigned char>(i, 0) = static_cast<unsigned char>(255 - i * 10);
    VTMatrix tenRows(ten);
    // Ten rows keep 10 * 0.8 = 8, so one value goes at each end: 0 and 90 are dropped from 0, 10,
    // ... 90.
    VTArrayRef<double> t = VT_ImageProcess::GetImgGrayProjection(&tenRows, 0, 0, 0, 9, true);
    EXPECT_DOUBLE_EQ(t[0], (10 + 20 + 30 + 40 + 50 + 60 + 70 + 80) / 8.0);
}

// Every window of a noisy image: the means over all rows and over the rows
// left when a tenth (at least one) of the darkest and of the lightest go.
TEST(GetImgGrayProjection, WindowsMatchSortedColumns)
{
    cv::Mat m(320, 75, CV_8UC1);
    // The noise has to come before the planted columns, which it would otherwise overwrite. The
    // upper bound of randu is exclusive, so 256 lets 255 occur.
    cv::randu(m, cv::Scalar(0), cv::Scalar(256));
    m(cv::Rect(5, 0, 3, 320)).setTo(7);  // a column of one value, ties everywhere
    m(cv::Rect(12, 0, 1, 320)).setTo(255);  // the largest sums
    m(cv::Rect(40, 0, 1, 320)).setTo(0);  // the smallest
    m(cv::Rect(44, 0, 2, 160)).setTo(128);  // half of one value, half noise
    VTMatrix image(m);
    // Up to 165 rows cut at most 16 at each end, 166 and more at least 17;
    // windows 32 and more wide, some over 257 rows high.
    const int windows[][4] = {{0, 30, 0, 39},    {3, 9, 2, 2},       {0, 4, 10, 11},   {1, 1, 5, 7},
                              {6, 20, 0, 8},     {10, 30, 3, 12},    {0, 30, 13, 35},  {0, 30, 0, 164},
                              {1, 17, 35, 199},  {0, 30, 20, 185},   {0, 30, 0, 199},  {0, 74, 0, 319},
                              {0, 31, 0, 199},   {3, 60, 17, 300},   {0, 40, 100, 271}, {20, 74, 0, 257},
                              {30, 74, 150, 170}};
    for (const auto& w : windows) {
        const int count = w[3] - w[2] + 1;
        const VTArrayRef<double> plain = VT_ImageProcess::GetImgGrayProjection(&image, w[0], w[1], w[2], w[3], false);
        const VTArrayRef<double> trimmed = VT_ImageProcess::GetImgGrayProjection(&image, w[0], w[1], w[2], w[3], true);
        ASSERT_EQ(plain.size(), w[1] - w[0] + 1);
        ASSERT_EQ(trimmed.size(), w[1] - w[0] + 1);
        // Up to 9 rows lose one value at each end, more rows lose about a tenth. The halving
        // rounds down, so an odd remainder keeps one extra row: 23 rows give keep 18, cut 5 / 2 =
        // 2, and 19 rows remain.
        const int keep = count > 9 ? static_cast<int>(count * 0.8) : count - 2;
        const int cut = (count - keep) / 2;
        for (int x = w[0]; x <= w[1]; ++x) {
            std::vector<int> column;
            for (int y = w[2]; y <= w[3]; ++y)
                column.push_back(255 - m.at<unsigned char>(y, x));
            std::sort(column.begin(), column.end());
            double all = 0.0, middle = 0.0;
            for (int k = 0; k < count; ++k) {
                all += column[static_cast<size_t>(k)];
                if (k >= cut && k < count - cut)
                    middle += column[static_cast<size_t>(k)];
            }
            // Exact comparison works because both sums are whole numbers that a double holds
            // exactly, followed by one division. Results are indexed from the window's left
            // column, not from the image's.
            EXPECT_EQ(plain[x - w[0]], all / count) << x;
            // One or two rows leave nothing after trimming, and the expected mean is then 0: for
            // one row keep is -1 and cut is 1, so 1 - 2 = -1 values remain.
            EXPECT_EQ(trimmed[x - w[0]], count - 2 * cut > 0 ? middle / (count - 2 * cut) : 0.0) << x << " " << count;
        }
    }
}

TEST(CalcScoreOfContourPtsAssembledCircle, CircleScoresAndDegenerateShapesDoNot)
{
    cv::Mat m(200, 200, CV_8UC1, cv::Scalar(0));
    cv::circle(m, cv::Point(100, 100), 50, cv::Scalar(255), -1);
    std::vector<std::vector<cv::Point>> found;
    // CHAIN_APPROX_NONE keeps every boundary pixel; a compressed chain would hand the score far
    // fewer points to judge.
    cv::findContours(m, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    ASSERT_EQ(found.size(), 1u);
    std::vector<VTPoint_<int>> contour;
    for (const cv::Point& p : found[0])
        contour.emplace_back(p.x, p.y);
    const VTRect_<int> box(contour);
    VTPoint_<int> centre;
    float radius = 0;
    const int score = VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(box, contour, centre, &radius);
    EXPECT_GT(score, 80);
    EXPECT_NEAR(radius, 50.0f, 2.0f);
    EXPECT_EQ(centre, VTPoint_<int>(100, 100));

    const std::vector<VTPoint_<int>> seven(7, VTPoint_<int>(1, 1));
    EXPECT_EQ(VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(VTRect_<int>(0, 0, 3, 3), seven, centre, nullptr), 0);
    // The contour is still the good circle, so the flat box alone causes the rejection: 8 * 100 /
    // 20 = 40.
    EXPECT_EQ(VT_ImageProcess::CalcScoreOfContourPtsAssembledCircle(VTRect_<int>(0, 0, 20, 8), contour, centre, nullptr),
              0);  // roundness 40
}

TEST(GetFigureRegionInfoByMaskImg, RingGivesOneOuterRegion)
{
    cv::Mat m(100, 100, CV_8UC1, cv::Scalar(0));
    cv::rectangle(m, cv::Rect(20, 20, 50, 40), cv::Scalar(255), 5);
    m(cv::Rect(80, 80, 10, 10)).setTo(255);
    VTRef<VTMatrix> mask = MakeRef<VTMatrix>(m);
    mask->SetBinaryImage(true);
    mask->UpdateMatInfo();
    std::vector<FigureRegionInfo> regions;
    VT_ImageProcess::GetFigureRegionInfoByMaskImg(regions, mask);
    // The ring has an outer and an inner outline, yet counts once; the solid 10 x 10 block is the
    // second region.
    ASSERT_EQ(regions.size(), 2u);
    std::vector<int> widths;
    for (const FigureRegionInfo& r : regions) {
        widths.push_back(r.boundingRect.width);
        EXPECT_FALSE(r.quad);
    }
    std::sort(widths.begin(), widths.end());
    // The line thickness widens the ring beyond the nominal 50, so its width is measured. The 78 x
    // 78 cut leaves out the block, which starts at 80. Sorting above frees the test from the order
    // of regions.
    const int ringWidth = cv::boundingRect(m(cv::Rect(0, 0, 78, 78))).width;
    EXPECT_EQ(widths, (std::vector<int>{10, ringWidth}));
}

TEST(CalcSearchSpatialIndexs, SectorAheadOfTheSegmentStart)
{
    // From (100, 100) pointing right: rays at -10 and +10 degrees of length 100.
    const VT_LineSegmentEnhanced segment(VTPoint_<int>(100, 100), VTPoint_<int>(200, 100));
    std::vector<VTPoint_<int>> blocks;
    // Blocks are 32 pixels wide, 1 << 5. The ray ends lie near x = 198 and y = 83 and 117, so
    // columns run from 100 / 32 = 3 to 198 / 32 = 6 and rows from 83 / 32 = 2 to 117 / 32 = 3.
    VT_ImageProcess::CalcSearchSpatialIndexs(blocks, segment, 10, 100, 5, 1000, 1000);
    ASSERT_FALSE(blocks.empty());
    bool start = false;
    bool tip = false;
    for (const VTPoint_<int>& b : blocks) {
        EXPECT_GE(b.x, 3);
        EXPECT_LE(b.x, 6);
        EXPECT_GE(b.y, 2);
        EXPECT_LE(b.y, 3);
        start |= b == VTPoint_<int>(3, 3);
        tip |= b == VTPoint_<int>(6, 3);
    }
    EXPECT_TRUE(start);
    EXPECT_TRUE(tip);
}
