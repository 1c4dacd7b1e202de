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

ColorStatisticSettings Settings(int mode, int exponent)
{
    ColorStatisticSettings s;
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
    ColorStatisticSettings s = Settings(3, 3);
    s.acceptSinglePeak = true;
    VTSpatialIndexOfColors index(&img, s);
    // Single peak at 250: (20, -1, 10) is 26 hues away (penalty 22) -> 0;
    // (5, -1, 20) is 11 away (penalty 7) -> 0.65 of the score.
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch(100, 250, -1, {20, -1, 10}, false), 0);
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch(100, 250, -1, {5, -1, 20}, false), 65);
    // Two peaks against a two-hue specification: the worse of the two distances counts.
    EXPECT_EQ(index.CalcColorBlockScoreBySpecifyColorMatch(100, 40, 120, {42, 126, 10}, false), 80);

    ColorStatisticSettings strict = Settings(3, 3);
    VTSpatialIndexOfColors noSingle(&img, strict);
    EXPECT_EQ(noSingle.CalcColorBlockScoreBySpecifyColorMatch(100, 250, -1, {250, -1, 20}, false), 0);
}

TEST(ColorIndex, HueBlocksFindTheirColour)
{
    // Left half saturated red, right half gray.
    VTMatrix img(64, 64, CV_8UC3, 0, true);
    img.GetMat().colRange(0, 32) = cv::Scalar(0, 0, 220);
    img.GetMat().colRange(32, 64) = cv::Scalar(128, 128, 128);
    ColorStatisticSettings s = Settings(3, 5);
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
