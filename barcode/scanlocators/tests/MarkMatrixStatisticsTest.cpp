#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scanlocators/MarkMatrixStatistics.h"

using namespace veltrosan;
using namespace veltrosan::kjq;

namespace {

TEST(MarkMatrixStatistics, MeansKeepTheirTruncations)
{
    EXPECT_FLOAT_EQ(1.0f, CalcMeanValOfVector(std::vector<float>{1.5f, 1.5f, 1.5f}, 1.0f));
    EXPECT_FLOAT_EQ(-1.0f, CalcMeanValOfVector(std::vector<int>{}, 1.0f));
    EXPECT_FLOAT_EQ(3.0f, CalcMeanValOfVector(std::vector<int>{2, 4, 9, 9}, 0.5f));
    // A ratio that keeps no element still averages the first one.
    const float one = CalcMeanValOfVector(std::vector<double>{7.0, 1.0, 1.0}, 0.25f);
    EXPECT_FALSE(std::isnan(one));
    EXPECT_FLOAT_EQ(7.0f, one);

    EXPECT_EQ(1, FindIndexOfMaxVal(std::vector<double>{5.7, 5.9}));
    EXPECT_EQ(0, FindIndexOfMaxVal(std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(-1, FindIndexOfMaxVal(std::vector<double>{}));

    float mean = -7.0f, deviation = -7.0f;
    CalcVariance(std::vector<int>{}, mean, deviation);
    EXPECT_FLOAT_EQ(-7.0f, mean);
    CalcVariance(std::vector<int>{2, 4, 4, 4, 5, 5, 7, 9}, mean, deviation);
    EXPECT_FLOAT_EQ(5.0f, mean);
    EXPECT_FLOAT_EQ(2.0f, deviation);  // divides by n, not n - 1
}

TEST(MarkMatrixStatistics, LowAndHighMeans)
{
    float lowHigh[2] = {-5.0f, -5.0f};
    std::vector<int> two = {3, 1};
    CalcMinAndMaxValOfVector(two, 1.0f, lowHigh);
    EXPECT_FLOAT_EQ(-5.0f, lowHigh[0]);
    EXPECT_FLOAT_EQ(-5.0f, lowHigh[1]);
    std::vector<double> three = {9.0, 1.0, 4.0};
    CalcMinAndMaxValOfVector(three, 0.1f, lowHigh);  // n raised to 2: the ends overlap
    EXPECT_FLOAT_EQ(2.5f, lowHigh[0]);
    EXPECT_FLOAT_EQ(6.5f, lowHigh[1]);
    EXPECT_EQ((std::vector<double>{1.0, 4.0, 9.0}), three);

    std::vector<int> box;
    GetMinAndMaxCoords(std::vector<VTPoint_<int>>{{5, -2}, {-3, 8}, {4, 4}}, box);
    EXPECT_EQ((std::vector<int>{-3, 5, -2, 8}), box);

    std::vector<double> values = {0, 0, 9, 0, 0};
    MeanFilterVector(values, 3);
    EXPECT_EQ((std::vector<double>{0, 3, 3, 3, 0}), values);
}

TEST(MarkMatrixStatistics, PeaksAndValleys)
{
    struct Case {
        std::vector<double> profile;
        float minStep;
        int minWidth;
        std::vector<int> peaks, valleys;
    };
    const std::vector<Case> cases = {
        {{0, 10, 0, 10, 0}, 5, 1, {1, 3}, {2}},
        {{0, 10}, 5, 1, {}, {}},
        {{0, 3, 0, 3, 0}, 5, 1, {}, {}},                    // steps below minStep
        // Rises and falls narrower than minWidth wait for a wider step.
        {{0, 10, 10, 10, 0, 0, 0, 20, 0}, 5, 2, {3}, {}},
        {{0, 40, 0, 40, 0}, 5, 3, {1, 3}, {2}},              // steps of 30 or more need no width
    };
    for (const Case& c : cases) {
        std::vector<int> peaks, valleys;
        SeekPeakValleys(c.profile, c.minStep, peaks, valleys, c.minWidth, 0, -1.0f);
        EXPECT_EQ(c.peaks, peaks) << ::testing::PrintToString(c.profile);
        EXPECT_EQ(c.valleys, valleys) << ::testing::PrintToString(c.profile);
    }
}

TEST(MarkMatrixStatistics, PositionsAtThePitch)
{
    std::vector<int> matched = {99};
    FindDataMatchedDistanceRequirement({}, 0, 10.0f, matched);
    EXPECT_EQ(std::vector<int>{99}, matched);
    FindDataMatchedDistanceRequirement({0, 10, 21, 35}, 0, 10.0f, matched);
    EXPECT_EQ((std::vector<int>{0, 10, 21}), matched);
    // Growth runs both ways from the start, bridges missing positions and
    // rejects one closer than the pitch.
    FindDataMatchedDistanceRequirement({5, 25, 45, 50, 65}, 2, 10.0f, matched);
    EXPECT_EQ((std::vector<int>{45, 5, 25, 65}), matched);
}

TEST(MarkMatrixStatistics, WavesOfLikeHeight)
{
    //                           0   1   2   3   4   5   6   7   8   9  10
    const std::vector<double> profile = {90, 90, 10, 90, 90, 15, 90, 90, 60, 90, 10};
    std::vector<int> similar = {-1};
    EXPECT_EQ(1, CompareWavesShape(profile, {2}, 2, similar, 0.5f));
    EXPECT_EQ(std::vector<int>{-1}, similar);
    // The shallow dip at 8 is unlike the others; the last sample has no
    // right side and keeps its left rise.
    EXPECT_EQ(3, CompareWavesShape(profile, {2, 5, 8, 10}, 2, similar, 0.5f));
    EXPECT_EQ((std::vector<int>{2, 5, 10}), similar);
    // Two waves compare with their mean.
    EXPECT_EQ(2, CompareWavesShape(profile, {2, 5}, 2, similar, 0.5f));
    EXPECT_EQ((std::vector<int>{2, 5}), similar);
    EXPECT_EQ(0, CompareWavesShape(profile, {2, 8}, 2, similar, 0.5f));
    EXPECT_TRUE(similar.empty());
}

}  // namespace
