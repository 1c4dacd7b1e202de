/*
 * Builds synthetic histograms whose peaks are known in advance and checks that
 * VTStatisticalIndicator and the free function FindMaxPeak report them. AddHump and Histogram make
 * the input; the calls under test are either static and take the raw counts, or go through an
 * indicator constructed over those counts. Exact bins are asserted where the humps are clear,
 * while bounds and orderings are used where rounding or noise blurs the answer. Some calls depend
 * on what came before: the indicator moves on to another peak at a repeated call, and some
 * functions write into the histogram they are given, so the order of checks inside a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>

#include "falvex/VTStatisticalIndicator.h"

using namespace veltrosan;

namespace {

// Adds a Gaussian hump to a histogram, wrapping on a loop.
void AddHump(std::vector<int>& hist, int centre, double sigma, double height, bool circular = false)
{
    // The size is held as a signed int because the bin below may go negative; mixed with an
    // unsigned size, the wrap and the range test would both go wrong.
    const int n = static_cast<int>(hist.size());
    // Four sigmas cover the visible hump. With sigma 6 the reach is 25, where a height of 1000 has
    // decayed to about 0.17 and is truncated to 0.
    const int reach = static_cast<int>(4 * sigma) + 1;
    for (int d = -reach; d <= reach; ++d) {
        int b = centre + d;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder: for n = 256, bin -3 becomes 253.
        if (circular)
            b = ((b % n) + n) % n;
        else if (b < 0 || b >= n)
            continue;
        // Counts are added, so overlapping humps pile up. At d = 0 the exponential is 1, so the
        // centre bin gains the whole height, which lets tests compare peak values exactly.
        hist[static_cast<size_t>(b)] += static_cast<int>(height * std::exp(-0.5 * d * d / (sigma * sigma)));
    }
}

std::vector<int> Histogram() { return std::vector<int>(256, 0); }

// Republishes ExtendMainPeaks in a public section so that a test can call it directly, without
// going through the analysis that normally surrounds it.
class ExposedIndicator : public VTStatisticalIndicator {
public:
    using VTStatisticalIndicator::ExtendMainPeaks;
    using VTStatisticalIndicator::VTStatisticalIndicator;
};

}  // namespace

TEST(PixelValueDistribution, PeaksOfTwoHumps)
{
    auto hist = Histogram();
    AddHump(hist, 50, 6, 1000);
    AddHump(hist, 180, 6, 600);
    std::vector<int> peaks;
    // The return value is the bin of the higher peak, while the vector lists the peaks in bin
    // order.
    EXPECT_EQ(VTStatisticalIndicator::CalcPeaksIndexInPixelValueDistribution(peaks, hist.data(), 6), 50);
    EXPECT_EQ(peaks, (std::vector<int>{50, 180}));

    // The edge bins count as peaks when they dominate their neighbourhood.
    auto edges = Histogram();
    // Both spikes lie fewer than 6 bins from an end, so their neighbourhood is cut short there.
    // The stronger one, 254, is returned although it comes last in the list.
    edges[2] = 500;
    edges[254] = 800;
    peaks.clear();
    EXPECT_EQ(VTStatisticalIndicator::CalcPeaksIndexInPixelValueDistribution(peaks, edges.data(), 6), 254);
    EXPECT_EQ(peaks, (std::vector<int>{2, 254}));

    // On a loop a hump across the end is one peak.
    auto loop = Histogram();
    // With sigma 4 the hump reaches 17 bins to either side, so its right flank continues in bins 0
    // to 15. Read as a straight line, the counts would show a second rise at the start.
    AddHump(loop, 254, 4, 900, true);
    peaks.clear();
    EXPECT_EQ(VTStatisticalIndicator::CalcPeaksIndexInPixelValueDistributionUnderCircleIndex(peaks, loop.data(), 255, 6),
              254);
    EXPECT_EQ(peaks.size(), 1u);
}

TEST(PixelValueDistribution, TwoMainPeaksAndCriticalLevels)
{
    auto hist = Histogram();
    AddHump(hist, 40, 8, 900);
    AddHump(hist, 200, 10, 1500);
    VTStatisticalIndicator ind(hist.data(), 256, 5, false, false);
    std::vector<int> peaks;
    // The outputs start at values that differ from the expected ones, so a call that left them
    // alone would fail the checks.
    int second = -1, main = -1, secondValue = 0, mainValue = 0;
    EXPECT_TRUE(ind.FindTwoPeaksInPixelValueDistribution(peaks, second, main, secondValue, mainValue, 30, true));
    // Main means the higher peak, not the first: bin 200 holds 1500 and bin 40 holds 900. The
    // distances below are 200 - 40 = 160.
    EXPECT_EQ(main, 200);
    EXPECT_EQ(second, 40);
    EXPECT_EQ(mainValue, 1500);
    EXPECT_EQ(ind.CalcDistanceOfTwoHighPeak(), 160);
    EXPECT_EQ(ind.CalcDistanceOfTwoPeak(), 160);

    int low = 0;
    int high = 0;
    int highPeak = -1;
    int lowPeak = -1;
    std::vector<int> levels;
    // The unused dark output is passed as null. The two levels must fall strictly between the
    // peaks, 40 < low < high < 200, and the first entry of levels is their integer midpoint.
    ind.identifyCriticalGreyScale(low, high, true, true, &highPeak, &lowPeak, nullptr, &levels);
    EXPECT_EQ(lowPeak, 40);
    EXPECT_EQ(highPeak, 200);
    EXPECT_GT(low, 40);
    EXPECT_LT(high, 200);
    EXPECT_LT(low, high);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0], (low + high) / 2);
}

TEST(PixelValueDistribution, CriticalLevelsOfSinglePeak)
{
    // Rows hold the peak, then the expected low and high. One level sits on the peak and the other
    // at half its bin: 60 gives low 60 and high 30, 200 gives low 100 and high 200. With a single
    // peak, low may therefore exceed high, and callers can't rely on their order.
    for (const auto& c : {std::make_pair(60, std::make_pair(60, 30)), std::make_pair(200, std::make_pair(100, 200))}) {
        auto hist = Histogram();
        AddHump(hist, c.first, 6, 1000);
        VTStatisticalIndicator ind(hist.data(), 256, 5, false, false);
        int low = 0;
        int high = 0;
        ind.identifyCriticalGreyScale(low, high, true, true, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(low, c.second.first) << c.first;
        EXPECT_EQ(high, c.second.second) << c.first;
    }
}

TEST(PixelValueDistribution, GrayGatheringScore)
{
    auto narrow = Histogram();
    AddHump(narrow, 120, 2, 5000);
    unsigned char summary[4] = {0, 0, 0, 0};
    // A lone narrow hump scores 0, and the peak list may be null when only the summary is wanted.
    EXPECT_EQ(VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(narrow.data(), nullptr, 3, 10,
                                                                                     summary),
              0);
    EXPECT_EQ(summary[0], 120);
    EXPECT_EQ(summary[1], 100);

    // The two gaps sit on either side of the limit for a second peak. At 29 the hump at 129 is
    // dropped and the score is 0; at 30 the hump at 130 is kept and the score passes 50. The other
    // arguments are unchanged, so the distance alone decides.
    for (int gap : {29, 30}) {
        auto two = Histogram();
        AddHump(two, 100, 3, 3000);
        AddHump(two, 100 + gap, 3, 2500);
        std::vector<int> peaks;
        const int score = VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(two.data(), &peaks,
                                                                                                 3, 10, summary);
        if (gap == 29) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(peaks, std::vector<int>{100});
        } else {
            EXPECT_GT(score, 50);
            EXPECT_EQ(peaks, (std::vector<int>{100, 130}));
            EXPECT_EQ(summary[0], 100);
            EXPECT_EQ(summary[2], 100);
            EXPECT_EQ(summary[3], 130);
        }
    }

    auto three = Histogram();
    AddHump(three, 40, 3, 3000);
    AddHump(three, 120, 3, 2800);
    AddHump(three, 200, 3, 2600);
    std::vector<int> kept;
    // The third argument drops from 3 to 1 here, and only the strongest of the three well
    // separated humps survives.
    VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(three.data(), &kept, 1, 10, summary);
    EXPECT_EQ(kept, std::vector<int>{40});
}

TEST(PixelValueDistribution, RgbAndHueScores)
{
    // The buffer has 512 slots per channel, and the counts go into the upper 256 of them: channel
    // 0 fills 256 to 511, channel 1 fills 768 to 1023, channel 2 fills 1280 to 1535. The lower
    // halves stay zero.
    std::vector<int> rgb(1536, 0);
    for (int c = 0; c < 3; ++c) {
        std::vector<int> channel(256, 0);
        AddHump(channel, 60 + c, 3, 3000);
        AddHump(channel, 190 - c, 3, 2000);
        std::copy(channel.begin(), channel.end(), rgb.begin() + 256 + 512 * c);
    }
    char best = 0;
    unsigned char summary[4] = {0, 0, 0, 0};
    const int score = VTStatisticalIndicator::CalcGatheringScoreByRGBPixelValueDistribution(rgb.data(), best, 10,
                                                                                            summary);
    EXPECT_GT(score, 0);
    EXPECT_EQ(score, best);
    // The channels peak at 60, 61, 62 and at 190, 189, 188, so the summary should land within one
    // bin of 61 and 189 whichever channel it is taken from.
    EXPECT_NEAR(summary[2], 61, 1);
    EXPECT_NEAR(summary[3], 189, 1);

    // Distance is measured around the loop. Gap 248 puts the second hump at (100 + 248) % 256 =
    // 92, only 8 bins from the main one, so it is dropped just as with gap 9. Gap 40 is far enough
    // to count.
    for (int gap : {9, 248, 40}) {
        auto hue = Histogram();
        AddHump(hue, 100, 1, 3000, true);
        AddHump(hue, (100 + gap) % 256, 1, 1500, true);
        int mainPeak = -1;
        int secondPeak = -1;
        VTStatisticalIndicator::CalcGatheringScoreByHueDistribution(hue.data(), mainPeak, secondPeak, 10);
        if (gap == 40) {
            EXPECT_EQ(mainPeak, 100);
            EXPECT_EQ(secondPeak, 140);
        } else {
            EXPECT_EQ(secondPeak, -1) << gap;
        }
    }
}

TEST(PixelValueDistribution, SuccessivePeaksOnLoop)
{
    // The floor of 1 leaves no bin empty, so a run cannot simply end at a zero count. The hump at
    // 355 reaches bin 8 after wrapping and stays clear of the one at 30, which begins at 17.
    std::vector<int> angles(360, 1);
    AddHump(angles, 30, 3, 500, true);
    AddHump(angles, 200, 3, 300, true);
    AddHump(angles, 355, 3, 150, true);
    VTStatisticalIndicator ind(angles.data(), 360, 5, false, true);
    std::vector<PeakInfoStruct> found;
    // The same call is repeated on one indicator, which remembers the ranges it has handed out; a
    // fresh indicator per pass would return bin 30 three times.
    for (int i = 0; i < 3; ++i) {
        PeakInfoStruct info;
        ASSERT_TRUE(ind.CalcPeakIdAndGatheringRatio(info));
        found.push_back(info);
    }
    // Strongest first, each outside the ranges gathered before, the last
    // one's run wrapping past bin 359.
    EXPECT_EQ(found[0].peakIdx, 30);
    EXPECT_EQ(found[1].peakIdx, 200);
    EXPECT_EQ(found[2].peakIdx, 355);
    // A left bound greater than the right one is how a run across the end of the loop is told
    // apart.
    EXPECT_GT(found[2].leftBound, found[2].rightBound);
    int previousCount = 1 << 30;
    for (const auto& info : found) {
        const int count = ind.GetAnalysisArray()[info.peakIdx];
        EXPECT_LT(count, previousCount);
        previousCount = count;
        EXPECT_GT(info.gatheringRatio, 0.0f);
        EXPECT_LE(info.gatheringRatio, 1.0f);
        EXPECT_GT(info.score, 0.0f);
        EXPECT_LE(info.score, 100.0f);
        // For a wrapped run the peak may lie after bin 0 while the left bound lies before bin 359,
        // so the peak is moved one turn on before comparing: left 350 and peak 2 compare as 350 <=
        // 362.
        EXPECT_LE(info.leftBound, info.peakIdx + (info.leftBound > info.rightBound ? 360 : 0));
    }
}

TEST(DistributionMainValue, MainValueAndHumps)
{
    auto spike = Histogram();
    spike[40] = 1000;
    spike[41] = 300;
    spike[39] = 200;
    spike[150] = 50;
    int out[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(VTStatisticalIndicator::CalcDistributionMainVaule(spike.data(), 256, out), 40);
    // Slot 4 repeats the returned bin and slot 3 holds the total count, here 1000 + 300 + 200 + 50
    // = 1550.
    EXPECT_EQ(out[4], 40);
    EXPECT_EQ(out[3], 1550);

    // Bins above 127 come out whole.
    auto bright = Histogram();
    bright[250] = 900;
    bright[10] = 100;
    EXPECT_EQ(VTStatisticalIndicator::CalcDistributionMainVaule(bright.data(), 256, out), 250);

    auto two = Histogram();
    AddHump(two, 60, 4, 1000);
    AddHump(two, 180, 4, 1000);
    // Two equal humps leave no dominant value, so the result is -1. The range in slots 0 and 1
    // still encloses the lower hump, and slot 2 holds its count, about half the total.
    EXPECT_EQ(VTStatisticalIndicator::CalcDistributionMainVaule(two.data(), 256, out), -1);
    EXPECT_LT(out[0], 60);
    EXPECT_GT(out[1], 60);
    EXPECT_LT(out[1], 180);
    EXPECT_NEAR(out[2] * 2, out[3], out[3] / 20);

    // A level histogram is one range from the first bin to the last, and the returned bin is 0,
    // not -1.
    std::vector<int> flat(50, 7);
    EXPECT_EQ(VTStatisticalIndicator::CalcDistributionMainVaule(flat.data(), 50, out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 49);

    std::vector<DistributionMainValueInfo> infos;
    const int total = VTStatisticalIndicator::CalcDistributionMainValuePosition(infos, two.data(), 256);
    EXPECT_GT(total, 0);
    ASSERT_EQ(infos.size(), 2u);
    // The call clears the humps it has gathered from the caller's array, so a histogram needed
    // afterwards must be copied first.
    EXPECT_EQ(two[60], 0);
    EXPECT_EQ(two[180], 0);

    // One entry is placed beforehand to show that a result of 0 leaves the caller's list at its
    // old length.
    std::vector<std::pair<int, int>> ranges{{1, 2}};
    VTStatisticalIndicator ind(spike.data(), 256, 5, false, false);
    EXPECT_EQ(ind.CalcReliablePeakIndexRangeVec(ranges), 0.0f);
    EXPECT_EQ(ranges.size(), 1u);
}

TEST(DistributionMainValue, MaxPeaksAndClusters)
{
    auto hist = Histogram();
    AddHump(hist, 50, 4, 900);
    AddHump(hist, 130, 4, 600);
    AddHump(hist, 210, 4, 300);
    std::vector<std::vector<int>> clusters;
    int lastHeight = 1 << 30;
    // The list of clusters goes back in with each call, and the new peak must lie outside the
    // ranges already there. Entry 0 is the peak bin, entries 1 and 2 its bounds.
    while (FindMaxPeak(hist.data(), clusters, 256)) {
        const auto& c = clusters.back();
        EXPECT_LE(hist[c[0]], lastHeight);
        lastHeight = hist[c[0]];
        for (size_t i = 0; i + 1 < clusters.size(); ++i)
            EXPECT_FALSE(c[0] >= clusters[i][1] && c[0] <= clusters[i][2]);
        // Peaks outside earlier ranges can't number more than the 256 bins, so this stops the loop
        // if the search never reports an end.
        ASSERT_LE(clusters.size(), 256u);
    }
    ASSERT_GE(clusters.size(), 3u);
    EXPECT_EQ(clusters[0][0], 50);
    EXPECT_EQ(clusters[1][0], 130);
    EXPECT_EQ(clusters[2][0], 210);

    std::vector<std::vector<int>> groups;
    // Two groups are asked for, so the weakest hump, at 210, must be left out. The order of the
    // groups isn't assumed, and a peak may be one bin off.
    const int total = VTStatisticalIndicator::ClusterDistribution(hist.data(), groups, 256, 2, 5, false);
    EXPECT_GT(total, 0);
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& g : groups) {
        EXPECT_LE(g[1], g[0]);
        EXPECT_GE(g[2], g[0]);
        EXPECT_TRUE(std::abs(g[0] - 50) <= 1 || std::abs(g[0] - 130) <= 1) << g[0];
    }

    int left = 0;
    int right = 0;
    int peak = 0;
    auto single = Histogram();
    AddHump(single, 90, 5, 1000);
    EXPECT_GT(VTStatisticalIndicator::CalcDistributionCrowdingLevel(single.data(), 256, left, right, peak, 5), 0);
    EXPECT_EQ(peak, 90);
    EXPECT_LT(left, 90);
    EXPECT_GT(right, 90);
    auto zeros = Histogram();
    // An empty histogram is reported as -1, which keeps it distinct from the positive level of a
    // real hump.
    EXPECT_EQ(VTStatisticalIndicator::CalcDistributionCrowdingLevel(zeros.data(), 256, left, right, peak, 5), -1);
}

TEST(DistributionMainValue, ExtensionStopsOnPlateau)
{
    // A rise of a single count over a level floor gives no slope to follow, so the bounds must not
    // creep outward and nothing is added.
    std::vector<int> plateau(40, 100);
    plateau[20] = 101;
    int left = 18;
    int right = 22;
    EXPECT_EQ(ExposedIndicator::ExtendMainPeaks(plateau.data(), left, right, 3, 5.0f, 40, 0, false), 0);
    EXPECT_EQ(left, 18);
    EXPECT_EQ(right, 22);

    // A clear descent is followed outward.
    std::vector<int> slope(40, 0);
    for (int i = 0; i < 40; ++i)
        slope[static_cast<size_t>(i)] = std::max(0, 400 - 20 * std::abs(i - 20));
    left = 19;
    right = 21;
    // The bounds are both input and output: they enter as 19 and 21 and are moved down the flanks,
    // which fall by 20 per bin.
    const int added = ExposedIndicator::ExtendMainPeaks(slope.data(), left, right, 3, 5.0f, 40, 5, false);
    EXPECT_LT(left, 19);
    EXPECT_GT(right, 21);
    EXPECT_GT(added, 0);
}

TEST(PixelValueDistribution, RandomHistogramsStayInRange)
{
    // A fixed seed gives the same histograms on every run, so a failing round can be repeated.
    cv::RNG rng(2024);
    for (int round = 0; round < 60; ++round) {
        auto hist = Histogram();
        // The upper limit of uniform is exclusive for integers, so there are 1 to 4 humps.
        const int humps = rng.uniform(1, 5);
        for (int h = 0; h < humps; ++h)
            AddHump(hist, rng.uniform(0, 256), rng.uniform(1.0, 12.0), rng.uniform(50.0, 3000.0));
        for (int& v : hist)
            v += rng.uniform(0, 20);
        for (bool extend : {false, true}) {
            VTStatisticalIndicator ind(hist.data(), 256, 5, false, false);
            int low = 0;
            int high = 0;
            int highPeak = -1;
            int lowPeak = -1;
            bool dark = false;
            std::vector<int> levels;
            ind.identifyCriticalGreyScale(low, high, extend, extend, &highPeak, &lowPeak, &dark, &levels);
            EXPECT_GE(low, -1);
            EXPECT_LE(low, 255);
            EXPECT_GE(high, -1);
            EXPECT_LE(high, 255);
            ind.CalcPeaksOrValleys(-1, 3, PVCM_PEAK_AND_VALLEY);
            // Sorting reorders the peaks, and the widths below are asked for by index in that
            // sorted list, so the search, the sort and the width calls must stay in this order.
            ind.SortPeaksOrValleysInfoByValue(PVCM_PEAK_AND_VALLEY, true);
            for (size_t i = 0; i < ind.peaks.size(); ++i) {
                const int width = ind.CalcPeakOrValleyWidth(static_cast<int>(i), true);
                EXPECT_GE(width, 0);
                EXPECT_LE(width, 255);
            }
            EXPECT_GE(ind.CalcDistanceOfTwoPeak(), 0);
        }
        unsigned char summary[4];
        std::vector<int> peaks;
        const int gray =
            VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(hist.data(), &peaks, 3, 10, summary);
        EXPECT_GE(gray, 0);
        EXPECT_LE(gray, 100);
        int mainPeak = 0;
        int secondPeak = 0;
        const int hue = VTStatisticalIndicator::CalcGatheringScoreByHueDistribution(hist.data(), mainPeak, secondPeak, 10);
        EXPECT_GE(hue, 0);
        EXPECT_LE(hue, 100);
        std::vector<std::vector<int>> clusters;
        for (bool circular : {false, true}) {
            // Clustering may alter the counts, so both settings start from a fresh copy. The
            // cluster list isn't cleared in between, so the limit of 3 also covers anything left
            // from the first pass.
            auto copy = hist;
            VTStatisticalIndicator::ClusterDistribution(copy.data(), clusters, 256, 3, rng.uniform(0, 10), circular);
            EXPECT_LE(clusters.size(), 3u);
            for (const auto& c : clusters)
                for (int v : {c[0], c[1], c[2]}) {
                    EXPECT_GE(v, 0);
                    EXPECT_LT(v, 256);
                }
        }
        auto copy = hist;
        std::vector<DistributionMainValueInfo> infos;
        VTStatisticalIndicator::CalcDistributionMainValuePosition(infos, copy.data(), 256);
        EXPECT_FALSE(infos.empty());
    }
}
