#include <gtest/gtest.h>

#include <vector>

#include "localization/PixBoundDetector.h"
#include "scanlocators/CodeAreaBoundDetector.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

TEST(DashBorderScore, EvenRunsScoreFullAndShortBordersScaleDown)
{
    const std::vector<int> ten(10, 4);
    const std::vector<int> four(4, 4);
    const std::vector<int> zeros(6, 0);
    struct Case {
        const std::vector<int>* runs;
        int minCount;
        bool scaleShort;
        int score;
        const char* name;
    } cases[] = {
        {&ten, 1, false, 100, "ten runs of 4"},
        {&ten, 11, false, 0, "fewer runs than asked for"},
        {&four, 1, true, 16, "four runs scaled by 0.4 squared"},
        {&four, 1, false, 100, "four runs unscaled"},
        {&zeros, 1, false, 0, "no length at all"},
    };
    for (const Case& c : cases) {
        float period = -1.0f;
        EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(c.runs, -1, -1, 0.0f, c.minCount, &period,
                                                              c.scaleShort),
                  c.score)
            << c.name;
        if (c.score > 0) {
            EXPECT_FLOAT_EQ(period, 4.0f) << c.name;
        }
    }
}

TEST(DashBorderScore, UnevenRunsLoseScoreAndARangeIsHonoured)
{
    // A clock pattern of 5s with one broken module: a high but imperfect score.
    const std::vector<int> clock = {5, 5, 6, 5, 4, 5, 5, 5, 5, 5, 5, 5};
    const int good = PixBoundDetector::CalDashBorderFeatureScore(&clock, -1, -1, 0.0f, 1, nullptr, false);
    EXPECT_GT(good, 80);
    EXPECT_LT(good, 100);
    // Runs far off the period cover more than 0.3 of the border: no clock.
    const std::vector<int> solid = {2, 2, 40, 2, 2, 40, 2, 2};
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&solid, -1, -1, 0.0f, 1, nullptr, false), 0);
    // Only runs 3..12 are looked at: ten 3s give a perfect score and period 3.
    std::vector<int> framed(3, 30);
    framed.insert(framed.end(), 10, 3);
    framed.push_back(30);
    float period = 0.0f;
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&framed, 3, 12, 0.0f, 1, &period, false), 100);
    EXPECT_FLOAT_EQ(period, 3.0f);
    // 5 and 9 equally frequent: the neighbours decide (9 has a 10 beside it),
    // and the window around 9 reaches down to the 5s.
    const std::vector<int> tie = {9, 9, 9, 5, 5, 5, 10};
    period = 0.0f;
    PixBoundDetector::CalDashBorderFeatureScore(&tie, -1, -1, 0.0f, 1, &period, false);
    EXPECT_NEAR(period, (5 * 3 + 9 * 3 + 10) / 7.0f, 1e-4);
}

TEST(SolidBorderScore, OneColourMustCoverTheBorder)
{
    const std::vector<int> runs = {50, 1, 49};
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&runs, true), 99);
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&runs, false), 0);
    // One long odd run reaches half of the border on its own.
    const std::vector<int> gap = {20, 60, 20};
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&gap, false), 60);
    const std::vector<int> none;
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&none, true), 0);
}

TEST(LineBlackWhiteRatio, ShareAlongALineAndAcrossABand)
{
    // 40 x 40, white with a black row band at y = 18..19.
    VTMatrix image(40, 40, CV_8UC1, 255, true);
    image.GetMat().rowRange(18, 20).setTo(0);
    VT_LineSegmentEnhanced onBlack(VTPoint_<int>(0, 19), VTPoint_<int>(39, 19));
    VT_LineSegmentEnhanced nearBlack(VTPoint_<int>(0, 21), VTPoint_<int>(39, 21));
    VT_LineSegmentEnhanced half(VTPoint_<int>(0, 10), VTPoint_<int>(0, 29));  // crosses the band
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, onBlack, 0, false, 1), 1.0f);
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, nearBlack, 0, false, 1), 0.0f);
    // The band reaches two pixels to either side: y = 19 is within reach of 21.
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, nearBlack, 0, true, 2), 1.0f);
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, half, 0, false, 1), 2.0f / 20.0f);
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, half, 255, false, 1), 18.0f / 20.0f);

    VT_LineSegmentEnhanced outside(VTPoint_<int>(-1, 19), VTPoint_<int>(39, 19));
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, outside, 0, false, 1), 0.0f);
    // Moved inwards the band finds the black row even though the line itself is out.
    VT_LineSegmentEnhanced edge(VTPoint_<int>(0, 39), VTPoint_<int>(39, 39));
    EXPECT_FLOAT_EQ(PixBoundDetector::CalcLineBlackWhiteRatio(&image, edge, 255, true, 5), 1.0f);

    // The bound detector's ratio is the same function; its half ratios are
    // counts over half the line.
    float halves[2] = {-1.0f, -1.0f};
    EXPECT_FLOAT_EQ(CodeAreaBoundDetector::CalcLineBlackWhiteRatio(&image, half, 0, false, 1, halves), 0.1f);
    EXPECT_FLOAT_EQ(halves[0] + halves[1], 0.2f);
}

}  // namespace
