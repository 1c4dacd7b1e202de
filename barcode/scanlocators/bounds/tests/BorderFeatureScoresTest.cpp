/*
 * Pins the scores PixBoundDetector derives from vectors of run lengths, for dashed and for solid
 * borders.
 */
#include <gtest/gtest.h>

#include <vector>

#include "localization/PixBoundDetector.h"

namespace {

using veltrosan::kjq::PixBoundDetector;

TEST(BorderFeatureScores, DashedRunsScoreByTheirCommonPeriod)
{
    const std::vector<int> ten(10, 4);
    float period = 0.0f;
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&ten, -1, -1, 0.0f, 1, &period, false), 100);
    EXPECT_FLOAT_EQ(period, 4.0f);
    // The fifth argument acts as a least number of runs: ten runs that scored 100 above give 0
    // once eleven are asked for.
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&ten, -1, -1, 0.0f, 11, nullptr, false), 0);
    const std::vector<int> four(4, 4);
    // The last flag alone takes four perfect runs from 100 down to 16.
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&four, -1, -1, 0.0f, 1, nullptr, true), 16);
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&four, -1, -1, 0.0f, 1, nullptr, false), 100);
    const std::vector<int> zeros(6, 0);
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&zeros, -1, -1, 0.0f, 1, nullptr, false), 0);
    // One long run among the dashes: off the period by far more than 30%.
    const std::vector<int> broken = {4, 4, 4, 4, 40, 4, 4, 4};
    EXPECT_EQ(PixBoundDetector::CalDashBorderFeatureScore(&broken, -1, -1, 1.5f, 5, nullptr, true), 0);
}

TEST(BorderFeatureScores, SolidRunsScoreByTheCoveredShare)
{
    // Runs alternate and the flag tells whether the first one counts as covered: 50 + 49 of 100
    // pixels give 99. Without it only the single middle pixel is left, scoring 0.
    const std::vector<int> runs = {50, 1, 49};
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&runs, true), 99);
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&runs, false), 0);
    const std::vector<int> one = {30};
    EXPECT_EQ(PixBoundDetector::CalSolidBorderFeatureScore(&one, true), 100);
}

}  // namespace
