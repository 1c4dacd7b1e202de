#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "falvex/VTStatisticalIndicator.h"

using namespace veltrosan;


TEST(EnhanceArray, WindowSumsMirroredOrWrapped)
{
    int src[5] = {1, 2, 3, 4, 5};
    int dst[5];
    VTStatisticalIndicator::EnhanceArray<int>(src, dst, 5, 1, false);
    EXPECT_EQ(std::vector<int>(dst, dst + 5), (std::vector<int>{5, 6, 9, 12, 13}));
    VTStatisticalIndicator::EnhanceArray<int>(src, dst, 5, 1, true);
    EXPECT_EQ(std::vector<int>(dst, dst + 5), (std::vector<int>{8, 6, 9, 12, 10}));
    // The half-width is lowered to (count - 1) / 2 = 2.
    int wide[5];
    VTStatisticalIndicator::EnhanceArray<int>(src, wide, 5, 10, false);
    VTStatisticalIndicator::EnhanceArray<int>(src, dst, 5, 2, false);
    EXPECT_EQ(std::vector<int>(wide, wide + 5), std::vector<int>(dst, dst + 5));
    int two[2] = {7, 9};
    int twoOut[2];
    VTStatisticalIndicator::EnhanceArray<int>(two, twoOut, 2, 1, false);
    EXPECT_EQ(twoOut[0], 7);
    EXPECT_EQ(twoOut[1], 9);
}

// The whole-number sums slide their window: each must equal the window summed
// anew, mirrored and wrapped, at every length and width; the float sums and an
// in-place call take the plain road and agree with it too.
TEST(EnhanceArray, SlidingSumsEqualTheWindowSums)
{
    std::vector<int> values(301);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>((i * 7919u + 13u) % 1009u) - 300;
    for (int count : {3, 4, 7, 64, 301})
        for (int half : {1, 2, 5, 40, 400})
            for (bool circular : {false, true}) {
                const int r = std::min(half, (count - 1) / 2);
                std::vector<int> expected(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i)
                    for (int j = i - r; j <= i + r; ++j)
                        expected[static_cast<size_t>(i)] += values[static_cast<size_t>(
                            j < 0 ? (circular ? j + count : -j)
                                  : (j >= count ? (circular ? j - count : 2 * (count - 1) - j) : j))];
                std::vector<int> out(static_cast<size_t>(count));
                VTStatisticalIndicator::EnhanceArray<int>(values.data(), out.data(), count, half, circular);
                EXPECT_EQ(out, expected) << count << " " << half << " " << circular;
                std::vector<float> floats(values.begin(), values.begin() + count), floatOut(floats.size());
                VTStatisticalIndicator::EnhanceArray<float>(floats.data(), floatOut.data(), count, half, circular);
                EXPECT_EQ(std::vector<int>(floatOut.begin(), floatOut.end()), expected);
            }
    // In place, each sum reads the sums before it, as the plain loop does.
    std::vector<int> inPlace{1, 2, 3, 4, 5};
    VTStatisticalIndicator::EnhanceArray<int>(inPlace.data(), inPlace.data(), 5, 1, false);
    EXPECT_EQ(inPlace, (std::vector<int>{5, 10, 17, 26, 57}));
}

TEST(VTStatisticalIndicator, PeaksOfRisingArrayNeedPadding)
{
    std::vector<int> rising{1, 5, 9, 13};
    VTStatisticalIndicator plain(rising.data(), 4, 0, false, false);
    plain.CalcPeaksOrValleys(-1, 3, PVCM_PEAK_AND_VALLEY);
    EXPECT_TRUE(plain.peaks.empty());

    VTStatisticalIndicator padded(rising.data(), 4, 0, true, false);
    EXPECT_EQ(padded.GetAnalysisCount(), 7);
    padded.CalcPeaksOrValleys(-1, 3, PVCM_PEAK);
    ASSERT_EQ(padded.peaks.size(), 1u);
    EXPECT_EQ(padded.peaks[0], std::make_pair(3, 13));

    // Without a smoothed array the raw data is analysed.
    VTStatisticalIndicator raw(rising.data(), 4, -1, true, false);
    EXPECT_EQ(raw.GetAnalysisArray(), rising.data());
    EXPECT_EQ(raw.GetAnalysisCount(), 4);
}

TEST(VTStatisticalIndicator, PlateauPeakAndValleysAndLargeSteps)
{
    std::vector<int> profile{0, 0, 10, 10, 10, 0, 0, 8, 0};
    VTStatisticalIndicator ind(profile.data(), static_cast<int>(profile.size()), 0, false, false);
    ind.CalcPeaksOrValleys(-1, 3, PVCM_PEAK_AND_VALLEY);
    ASSERT_EQ(ind.peaks.size(), 2u);
    EXPECT_EQ(ind.peaks[0], std::make_pair(2, 10));
    EXPECT_EQ(ind.peaks[1], std::make_pair(7, 8));
    ASSERT_EQ(ind.valleys.size(), 1u);
    EXPECT_EQ(ind.valleys[0].first, 5);

    // Steps whose product would overflow 32 bits are still told apart by sign.
    std::vector<int> big{0, 2000000000, 0, 2000000000, 0};
    VTStatisticalIndicator huge(big.data(), 5, 0, false, false);
    huge.CalcPeaksOrValleys(-1, 3, PVCM_PEAK_AND_VALLEY);
    ASSERT_EQ(huge.peaks.size(), 2u);
    EXPECT_EQ(huge.valleys.size(), 1u);
}

// Sparse profiles, as a histogram of a few points over a wide row: the
// extremes are those of a scan of every position, zero margins or not. With a
// minimum width a peak is only taken some positions after its own, among the
// zeros behind it.
TEST(VTStatisticalIndicator, SparseProfilesKeepTheirExtremes)
{
    using Extremes = std::vector<std::pair<int, int>>;
    struct Case {
        std::vector<int> profile;
        int minWidth;
        Extremes peaks;
        Extremes valleys;
    };
    const Case cases[] = {
        {{0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, -1, {{3, 6}}, {}},
        {{0, 0, 5, 0, 0, 0, 4, 0, 0}, -1, {{2, 5}, {6, 4}}, {{3, 0}}},
        {{0, 6, 0, 0, 0, 0, 0, 0}, 4, {{1, 6}}, {}},
        {{0, 0, 0, 0, 9}, -1, {}, {}},
        {{0, 0, 0, 0, 0}, -1, {}, {}},
        {{7, 0, 0, 0, 0}, -1, {{0, 7}}, {}},
        // Gaps after an extreme near zero, and after one far from it.
        {{0, 8, 2, 0, 0, 0, 0, 9, 0}, -1, {{1, 8}, {7, 9}}, {{3, 0}}},
        {{0, 9, 0, 0, 0, 0, 0, 2, 0, 0, 0, 7, 0}, -1, {{1, 9}, {11, 7}}, {{2, 0}}},
        {{0, 7, 0, 0, 0, 0, 5, 0, 0, 0}, 3, {{1, 7}, {6, 5}}, {{2, 0}}},
        {{0, -6, 0, 0, 0, 0, 4, 0}, -1, {{6, 4}}, {{1, -6}}},
    };
    for (const Case& c : cases) {
        std::vector<int> profile = c.profile;
        VTStatisticalIndicator ind(profile.data(), static_cast<int>(profile.size()), -1, false, false);
        ind.CalcPeaksOrValleys(c.minWidth, 3, PVCM_PEAK_AND_VALLEY);
        EXPECT_EQ(ind.peaks, c.peaks) << ::testing::PrintToString(c.profile);
        EXPECT_EQ(ind.valleys, c.valleys) << ::testing::PrintToString(c.profile);
    }
}

TEST(VTStatisticalIndicator, SortingKeepsPositionCopies)
{
    std::vector<int> profile{0, 5, 0, 9, 0, 7, 0};
    VTStatisticalIndicator ind(profile.data(), 7, 0, false, false);
    ind.CalcPeaksOrValleys(-1, 3, PVCM_PEAK_AND_VALLEY);
    ind.SortPeaksOrValleysInfoByValue(PVCM_PEAK, true);
    ASSERT_EQ(ind.peaks.size(), 3u);
    EXPECT_EQ(ind.peaks[0].first, 3);
    EXPECT_EQ(ind.peaks[2].first, 1);
    EXPECT_EQ(ind.peaksByPosition[0].first, 1);
    // A later valley sort copies the (now value-sorted) peaks over their copy.
    ind.SortPeaksOrValleysInfoByValue(PVCM_VALLEY, false);
    EXPECT_EQ(ind.peaksByPosition[0].first, 3);
}

TEST(VTStatisticalIndicator, AverageAndVarianceOfRawData)
{
    std::vector<int> data{2, 4, 4, 4, 5, 5, 7, 9};
    VTStatisticalIndicator ind(data.data(), 8, 2, false, false);
    EXPECT_FLOAT_EQ(ind.GetOriAverage(), 5.0f);
    EXPECT_FLOAT_EQ(ind.GetOriVariance(), 4.0f);
}

TEST(VTStatisticalIndicator, MedianOnLoop)
{
    std::vector<int> angles{350, 355, 5, 10};
    EXPECT_EQ(VTStatisticalIndicator::CalcMedianOfLoopVec(angles, 360, 30), 5);
    EXPECT_EQ(angles, (std::vector<int>{-10, -5, 5, 10}));

    std::vector<int> plain{200, 10, 30, 20};
    EXPECT_EQ(VTStatisticalIndicator::CalcMedianOfLoopVec(plain, 360, 30), 20);

    // A run that wraps past the end of the sorted values.
    std::vector<int> wrapped{254, 1, 128, 3, 252};
    EXPECT_EQ(VTStatisticalIndicator::CalcMedianOfLoopVec(wrapped, 256, 4), 1);
}

TEST(VTStatisticalIndicator, ClustersOnLoop)
{
    std::vector<int> angles{8, 9, 9, 10, 10, 10, 10, 11, 11, 12, 100, 100, 100, 101};
    std::vector<OneDimentionClusterInfo> clusters;
    VTStatisticalIndicator::OneDClusterForLoop(angles, clusters, 180, 5, 3);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].peak, 10);
    EXPECT_EQ(clusters[0].first, 8);
    EXPECT_EQ(clusters[0].last, 12);
    EXPECT_EQ(clusters[0].total, 10);
    EXPECT_EQ(clusters[1].peak, 100);
    EXPECT_EQ(clusters[1].first, 100);
    EXPECT_EQ(clusters[1].last, 101);
    EXPECT_EQ(clusters[1].total, 4);

    // A minimum peak count of 0 acts as 1.
    std::vector<OneDimentionClusterInfo> withZero;
    std::vector<OneDimentionClusterInfo> withOne;
    VTStatisticalIndicator::OneDClusterForLoop(angles, withZero, 180, 5, 0);
    VTStatisticalIndicator::OneDClusterForLoop(angles, withOne, 180, 5, 1);
    ASSERT_EQ(withZero.size(), withOne.size());
    for (size_t i = 0; i < withOne.size(); ++i) {
        EXPECT_EQ(withZero[i].peak, withOne[i].peak);
        EXPECT_EQ(withZero[i].first, withOne[i].first);
        EXPECT_EQ(withZero[i].last, withOne[i].last);
        EXPECT_EQ(withZero[i].total, withOne[i].total);
    }

    std::vector<int> aroundZero{178, 179, 179, 0, 0, 0, 1};
    std::vector<OneDimentionClusterInfo> wrap;
    VTStatisticalIndicator::OneDClusterForLoop(aroundZero, wrap, 180, 5, 3);
    // With no other cluster to set the limits, the walks end at bins 0 and
    // period - 1; the bins before 0 stay below the minimum peak.
    ASSERT_EQ(wrap.size(), 1u);
    EXPECT_EQ(wrap[0].peak, 0);
    EXPECT_EQ(wrap[0].first, 0);
    EXPECT_EQ(wrap[0].last, 1);
    EXPECT_EQ(wrap[0].total, 4);

    std::vector<int> line{3, 3, 3, 4, 9, 9, 9, 9};
    std::vector<OneDimentionClusterInfo> flat;
    VTStatisticalIndicator::OneDCluster(line, flat, 0, 3);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0].peak, 9);
    EXPECT_EQ(flat[1].peak, 3);
}
