#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "falvex/VTSpatialIndexOfColors.h"

using namespace veltrosan;

namespace {

// Field by field: the record has padding bytes that hold anything.
bool SameRecord(const ColorsInfoForSpatialIndex& a, const ColorsInfoForSpatialIndex& b)
{
    auto fields = [](const ColorsInfoForSpatialIndex& r) {
        return std::make_tuple(r.flags, r.matchBits, std::vector<int8_t>(r.scores, r.scores + 8), r.arrivalDirection,
                               r.quadrantOrdinal, r.dominantHue, r.regionLabel, r.singleCodeVerdict, r.erosionFlags,
                               r.roundBits, r.cutOffStep, r.regionNumber,
                               std::vector<uint8_t>(r.mainValues, r.mainValues + 4));
    };
    return fields(a) == fields(b);
}

PixelStatisticModeParameter Settings(int mode, int exponent)
{
    PixelStatisticModeParameter s;
    s.mode = mode;
    s.blockSizeExponent = exponent;
    return s;
}

}  // namespace

TEST(ColorIndex, BinaryRatioScores)
{
    // One 10 x 10 block (cut at the image border) with n non-zero pixels.
    const struct {
        int nonZero;
        int scoreByte;
        bool matched;
    } cases[] = {{70, 80, true}, {97, 0, false}, {39, 55, true}, {38, 53, false}, {0, 0, false}};
    for (const auto& c : cases) {
        VTMatrix img(10, 10, CV_8UC1, 0, true);
        for (int i = 0; i < c.nonZero; ++i)
            img.GetMat().at<uint8_t>(i / 10, i % 10) = 255;
        VTSpatialIndexOfColors index(&img, Settings(0, 4));
        ASSERT_EQ(index.GetLevelCount(), 1);
        const ColorsInfoForSpatialIndex& block = index.GetGrid()[0][0][0];
        EXPECT_EQ(block.scores[0], c.scoreByte) << c.nonZero;
        EXPECT_EQ((block.matchBits & 1) != 0, c.matched) << c.nonZero;
    }
}

TEST(ColorIndex, HueSpecificationMatching)
{
    VTMatrix img(8, 8, CV_8UC3, 0, true);
    PixelStatisticModeParameter s = Settings(3, 3);
    s.acceptSinglePeak = true;
    VTSpatialIndexOfColors index(&img, s);
    // Single peak at 250: (20, -1, 10) is 26 hues away (penalty 22) -> 0;
    // (5, -1, 20) is 11 away (penalty 7) -> 0.65 of the score.
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch({100, 250, -1}, {20, -1, 10}, false), 0);
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch({100, 250, -1}, {5, -1, 20}, false), 65);
    // Two peaks against a two-hue specification: the worse of the two distances counts.
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch({100, 40, 120}, {42, 126, 10}, false), 80);

    PixelStatisticModeParameter strict = Settings(3, 3);
    VTSpatialIndexOfColors noSingle(&img, strict);
    EXPECT_EQ(noSingle.CalcColorBlockScoreBySpecifyColorMatch({100, 250, -1}, {250, -1, 20}, false), 0);
}

TEST(ColorIndex, HueBlocksFindTheirColour)
{
    // Left half saturated red, right half gray.
    VTMatrix img(64, 64, CV_8UC3, 0, true);
    img.GetMat().colRange(0, 32) = cv::Scalar(0, 0, 220);
    img.GetMat().colRange(32, 64) = cv::Scalar(128, 128, 128);
    PixelStatisticModeParameter s = Settings(3, 5);
    s.colours = {{0, -1, 12}};
    s.acceptSinglePeak = true;
    VTSpatialIndexOfColors index(&img, s);
    auto*** grid = index.GetGrid();
    EXPECT_EQ(grid[0][0][0].dominantHue, 0);
    EXPECT_NE(grid[0][0][0].matchBits & 1, 0);
    // Too few counted hues: the record stays zero.
    ColorsInfoForSpatialIndex zero;
    EXPECT_TRUE(SameRecord(grid[0][0][1], zero));
}

TEST(ColorIndex, LevelsAndGrayFallback)
{
    VTMatrix big(600, 600, CV_8UC1, 0, true);
    cv::randu(big.GetMat(), 0, 256);
    cv::GaussianBlur(big.GetMat(), big.GetMat(), cv::Size(15, 15), 5);
    VTSpatialIndexOfColors gray(&big, Settings(1, 5));
    ASSERT_EQ(gray.GetLevelCount(), 6);
    EXPECT_EQ(gray.topLevelExp, 10);
    const int expected[6] = {19, 10, 5, 3, 2, 1};
    for (int l = 0; l < 6; ++l)
        EXPECT_EQ(gray.GetLevelRowsByLevel(l), expected[l]);

    // Colour mode on one channel is gray mode.
    VTSpatialIndexOfColors colour(&big, Settings(2, 5));
    EXPECT_EQ(colour.GetMode(), 1);
    for (int l = 0; l < 6; ++l)
        for (int r = 0; r < expected[l]; ++r)
            for (int c = 0; c < expected[l]; ++c)
                ASSERT_TRUE(SameRecord(gray.GetGrid()[l][r][c], colour.GetGrid()[l][r][c])) << l << r << c;

    // Without specifications every block matches by its own gathering score.
    for (int r = 0; r < 19; ++r)
        for (int c = 0; c < 19; ++c) {
            const auto& b = gray.GetGrid()[0][r][c];
            EXPECT_EQ((b.matchBits & 1) != 0, b.scores[0] > 69);
        }
}

TEST(ColorIndex, RegionsGrowOverQualifiedBlocks)
{
    VTMatrix img(200, 200, CV_8UC1, 0, true);
    VTSpatialIndexOfColors index(&img, Settings(0, 4));  // 13 x 13 blocks at level 0, five levels
    ASSERT_EQ(index.GetLevelCount(), 5);
    auto*** grid = index.GetGrid();
    for (int r = 2; r <= 4; ++r)
        for (int c = 3; c <= 5; ++c)
            if (r != 3 || c != 3)  // the diagonal neighbours close the gap in eight-neighbour mode
                grid[0][r][c].flags = 0x10;
    grid[0][1][6].flags = 0x10;
    grid[0][10][10].flags = 0x10;
    grid[2][3][0].flags = 0x10;  // level-0 rows 12 .. 15, of which only row 12 exists

    int b[5] = {-1, -1, -1, -1, -1};
    ASSERT_TRUE(index.GetRegionOfInterest(b, 4));
    // Level 2 is searched before level 0.
    EXPECT_EQ(b[0], 12);
    EXPECT_EQ(b[1], 12);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 3);
    EXPECT_EQ(b[4], 0);

    ASSERT_TRUE(index.GetRegionOfInterest(b, 4));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 4);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[3], 6);

    ASSERT_TRUE(index.GetRegionOfInterest(b, 4));
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[3], 10);

    const int before[5] = {b[0], b[1], b[2], b[3], b[4]};
    EXPECT_FALSE(index.GetRegionOfInterest(b, 4));  // every block is taken
    EXPECT_TRUE(std::equal(b, b + 5, before));
}

TEST(ColorIndex, LuminanceStepsOfNearGrayPixels)
{
    // 300 x 300 with 16-pixel blocks: six levels, the upper three summed from stored histograms.
    VTMatrix img(300, 300, CV_8UC3, 0, true);
    cv::Mat& m = img.GetMat();
    m.setTo(cv::Scalar(128, 128, 128));
    m(cv::Rect(0, 0, 100, 300)) = cv::Scalar(255, 255, 255);
    m(cv::Rect(100, 0, 50, 300)) = cv::Scalar(0, 0, 200);   // too colourful: not counted
    m(cv::Rect(150, 0, 10, 300)) = cv::Scalar(10, 0, 0);    // dark: counted whatever its hue
    m(cv::Rect(160, 0, 10, 300)) = cv::Scalar(100, 110, 125);  // 20% spread: not counted
    m(cv::Rect(170, 0, 10, 300)) = cv::Scalar(101, 110, 125);  // under 20%: counted
    PixelStatisticModeParameter p = Settings(PixelStatisticModeParameter::kLuminance, 4);
    VTSpatialIndexOfColors index(&img, p);
    ASSERT_EQ(index.GetLevelCount(), 6);
    EXPECT_EQ(index.GetHistogramLength(), 23);
    EXPECT_EQ(index.GetGrid(), nullptr);
    ASSERT_NE(index.GetClusterGrid(), nullptr);
    EXPECT_EQ(index.GetClusterGrid()[0][3][4].hist[1][7], 0);  // the cluster records stay untouched

    const VTArrayRef<int>& top = index.GetTopDistribution();
    ASSERT_EQ(top.size(), 23);
    std::vector<int> expected(23, 0);
    expected[22] = 100 * 300;
    expected[1] = 10 * 300;
    expected[11] = 10 * 300 + 120 * 300;  // 125 and 128 both give step 11
    EXPECT_EQ(std::vector<int>(top->begin(), top->end()), expected);

    const cv::Mat& steps = index.GetLuminanceImage()->GetMat();
    ASSERT_EQ(steps.size(), m.size());
    EXPECT_EQ(steps.at<uint8_t>(5, 50), 22);
    EXPECT_EQ(steps.at<uint8_t>(5, 120), 255);
    EXPECT_EQ(steps.at<uint8_t>(299, 155), 1);
    EXPECT_EQ(steps.at<uint8_t>(7, 165), 255);
    EXPECT_EQ(steps.at<uint8_t>(7, 175), 11);
    EXPECT_EQ(steps.at<uint8_t>(299, 299), 11);

    // One channel: every pixel counts, with the step of its own value.
    const int values[][2] = {{0, 0}, {5, 0}, {6, 1}, {17, 1}, {18, 2}, {128, 11}, {250, 22}, {255, 22}};
    VTMatrix gray(8, 40, CV_8UC1, 0, true);
    for (int i = 0; i < 8; ++i)
        gray.GetMat().colRange(5 * i, 5 * i + 5).setTo(values[i][0]);
    VTSpatialIndexOfColors grayIndex(&gray, Settings(PixelStatisticModeParameter::kLuminance, 4));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grayIndex.GetLuminanceImage()->GetMat().at<uint8_t>(3, 5 * i + 2), values[i][1]) << values[i][0];
    EXPECT_EQ((*grayIndex.GetTopDistribution().get())[0], 2 * 5 * 8);
}

TEST(ColorIndex, LowerLevelsPassThroughTheScratchHistograms)
{
    VTMatrix img(600, 600, CV_8UC1, 0, true);
    cv::randu(img.GetMat(), 0, 256);
    cv::GaussianBlur(img.GetMat(), img.GetMat(), cv::Size(15, 15), 5);
    VTSpatialIndexOfColors index(&img, Settings(1, 5));
    const int len = index.GetHistogramLength();
    std::vector<std::vector<int>> scratch(3, std::vector<int>(static_cast<size_t>(len) + 1, -7));
    int* s[3] = {scratch[0].data(), scratch[1].data(), scratch[2].data()};

    // A level-2 block is the sum of its sixteen level-0 blocks (the smoothing
    // is linear, so the smoothed halves add up too).
    index.setL2PixelDistribution(1, 2, s);
    std::vector<int> sum(static_cast<size_t>(len), 0), one(static_cast<size_t>(len));
    for (int r = 4; r < 8; ++r)
        for (int c = 8; c < 12; ++c) {
            std::fill(one.begin(), one.end(), 0);
            index.StatisticPixelDistribution(one.data(), r, c, index.blockSize);
            index.AddLowerToUpperLayer(one.data(), sum.data());
        }
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), scratch[2].begin()));
    EXPECT_EQ(scratch[2][static_cast<size_t>(len)], -7);  // nothing beyond the histogram length
    int pixels = 0;
    for (int v = 0; v < 256; ++v)
        pixels += scratch[2][static_cast<size_t>(v)];
    EXPECT_EQ(pixels, 128 * 128);

    // Outside its level a block is empty, and level 1 leaves the level-2 sum alone.
    index.setL1PixelDistribution(10, 0, s);
    EXPECT_TRUE(std::all_of(s[1], s[1] + len, [](int v) { return v == 0; }));
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), scratch[2].begin()));
    index.setL0PixelDistribution(0, 19, s[0]);
    EXPECT_TRUE(std::all_of(s[0], s[0] + len, [](int v) { return v == 0; }));
}

TEST(ColorIndex, HueCountsTakeSaturatedBrightPixelsOnly)
{
    VTMatrix img(2, 5, CV_8UC3, 0, true);
    cv::Mat& m = img.GetMat();
    m.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 255);      // red: hue 0
    m.at<cv::Vec3b>(0, 1) = cv::Vec3b(0, 255, 0);      // green: 120 degrees, bin 85
    m.at<cv::Vec3b>(0, 2) = cv::Vec3b(255, 0, 0);      // blue: 240 degrees, bin 170
    m.at<cv::Vec3b>(0, 3) = cv::Vec3b(0, 0, 50);       // too dark
    m.at<cv::Vec3b>(0, 4) = cv::Vec3b(200, 200, 250);  // too pale
    m.row(1) = cv::Scalar(128, 128, 128);              // gray
    VTSpatialIndexOfColors index(&img, Settings(3, 4));
    std::vector<int> hist(512, 0);
    index.StatisticHSV(0, 0, 2, 5, hist.data());
    std::vector<int> expected(512, 0);
    expected[0] = expected[85] = expected[170] = 1;
    EXPECT_EQ(hist, expected);
}

TEST(ColorIndex, BinaryCountsOfBlocksCutByTheBorder)
{
    // 45 x 37 with 16-pixel blocks: the last row and column of blocks are cut.
    for (const int channels : {1, 3}) {
        cv::Mat noise(37, 45, CV_8UC1);
        cv::randu(noise, 0, 2);
        cv::Mat bin = noise * 255;
        if (channels == 3)
            cv::merge(std::vector<cv::Mat>{bin, 255 - bin, bin}, bin);
        VTMatrix img(bin.rows, bin.cols, bin.type(), 0, true);
        bin.copyTo(img.GetMat());
        VTSpatialIndexOfColors index(&img, Settings(0, 4));
        ASSERT_EQ(index.GetMode(), 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const cv::Rect block = cv::Rect(16 * c, 16 * r, 16, 16) & cv::Rect(0, 0, bin.cols, bin.rows);
                const int set = cv::countNonZero(noise(block));
                std::vector<int> h(static_cast<size_t>(index.GetHistogramLength()) + 1, 0);
                index.StatisticPixelDistribution(h.data(), r, c, 16);
                EXPECT_EQ(h[0], block.area() - set) << channels << r << c;
                EXPECT_EQ(h[1], set) << channels << r << c;
                EXPECT_EQ(h[2], 0) << channels << r << c;
            }
    }
}
