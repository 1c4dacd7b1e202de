#pragma once

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ostrune/VTArray.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

enum PeakValleyCalculationMethod {
    PVCM_PEAK = 0,
    PVCM_VALLEY = 1,
    PVCM_PEAK_AND_VALLEY = 2,
};

// A cluster of a one-dimensional histogram; on a loop first > last wraps.
struct OneDimentionClusterInfo {
    int peak = 0;
    int first = 0;
    int last = 0;
    int total = 0;
};

// Result of one CalcPeakIdAndGatheringRatio call.
struct PeakInfoStruct {
    int peakIdx = -1;
    float gatheringRatio = 0.0f;
    float score = -1.0f;
    int leftBound = -1;
    int rightBound = -1;
};

struct DistributionMainValueInfo {
    int left = 0;
    int right = 0;
    int main = 0;
    int sum = 0;
};

// Analysis of an integer histogram or profile: a smoothed copy (window sums),
// its peaks and valleys, and the mean and variance of the raw values.
// The data array is the caller's and must outlive the indicator.
class VT_API VTStatisticalIndicator {
public:
    VTStatisticalIndicator(int* data, int count, int window, bool padEnd, bool circular);
    ~VTStatisticalIndicator();

    void CalcPeaksOrValleys(int minWidth, int minDelta, PeakValleyCalculationMethod method);
    // The extremes CalcPeaksOrValleys finds, of the n values of q, appended
    // to peaks and valleys; a null list is not wanted. For a caller that
    // smooths its own values into storage it keeps.
    static void FindExtremes(const int* q, int n, int minWidth, int minDelta, std::vector<std::pair<int, int>>* peaks,
                             std::vector<std::pair<int, int>>* valleys);
    void SortPeaksOrValleysInfoByValue(PeakValleyCalculationMethod method, bool largeToSmall);
    float GetOriAverage();
    float GetOriVariance();

    static void OneDClusterForLoop(std::vector<int>& values, std::vector<OneDimentionClusterInfo>& clusters,
                                   int period, int mergeDistance, int minPeakCount);
    static void OneDCluster(std::vector<int>& values, std::vector<OneDimentionClusterInfo>& clusters,
                            int mergeDistance, int minPeakCount);
    static int CalcMedianOfLoopVec(std::vector<int>& values, int period, int tolerance);

    // dst[i] = sum of src within +-halfWidth of i (mirrored at the ends without
    // repeating the end element, or wrapped when circular).
    template <typename T>
    static void EnhanceArray(T* src, T* dst, int count, int halfWidth, bool circular);

    // Pixel-value distributions (256 bins).
    static int CalcPeaksIndexInPixelValueDistribution(std::vector<int>& peaks, const int* hist, int minValue);
    static int CalcPeaksIndexInPixelValueDistributionUnderCircleIndex(std::vector<int>& peaks, const int* hist,
                                                                      int lastBin, int minValue);
    static int CalcGatheringScoreByGrayPixelValueDistribution(const int* hist, std::vector<int>* peaks, int maxPeaks,
                                                              int minPeakValue, unsigned char* summary);
    static int CalcGatheringScoreByRGBPixelValueDistribution(const int* hists, char& bestScore, int minPeakValue,
                                                             unsigned char* summary);
    static char CalcGatheringScoreByHueDistribution(const int* hist, int& mainPeak, int& secondPeak, int minValue);
    static int CalcPeakGatherInfo(const int* hist, int& left, int& right, int peak, int threshold, bool circular);

    bool FindTwoPeaksInPixelValueDistribution(std::vector<int>& peaks, int& secondPeak, int& mainPeak,
                                              int& secondValue, int& mainValue, int minDistance, bool refine);
    int CalcDistanceOfTwoHighPeak();
    void identifyCriticalGreyScale(int& lowLevel, int& highLevel, bool extendLow, bool extendHigh,
                                   int* highPeakOut, int* lowPeakOut, bool* darkFlagOut, std::vector<int>* levels);
    bool CalcPeakIdAndGatheringRatio(PeakInfoStruct& info);

    // Further measures of a distribution.
    int CalcPeakOrValleyWidth(int index, bool isPeak);
    int CalcDistanceOfTwoPeak();
    float CalcReliablePeakIndexRangeVec(std::vector<std::pair<int, int>>& ranges);
    // The main bin, or -1 when its hump holds no more than 60 % of the mass.
    static int CalcDistributionMainVaule(const int* values, int count, int* out);
    static int CalcDistributionMainValuePosition(std::vector<DistributionMainValueInfo>& infos, int* values,
                                                 int count);
    static int CalcDistributionCrowdingLevel(int* values, int count, int& left, int& right, int& peak, int level);
    static int ClusterDistribution(int* values, std::vector<int>* bounds, std::vector<std::pair<int, int>>& peaks,
                                   int count, int maxClusters, int level, bool circular);
    static int ClusterDistribution(int* values, std::vector<std::vector<int>>& clusters, int count,
                                   int maxClusters, int level, bool circular);

    const int* GetAnalysisArray() const { return m_hasSmoothed ? m_smoothed.data() : m_data; }
    int GetAnalysisCount() const { return m_hasSmoothed ? m_smoothedCount : m_count; }

    // Callers read the extremes directly after CalcPeaksOrValleys.
    std::vector<std::pair<int, int>> peaks;
    std::vector<std::pair<int, int>> valleys;
    std::vector<std::pair<int, int>> peaksByPosition;
    std::vector<std::pair<int, int>> valleysByPosition;

protected:
    int CalcMaxDiffPositionWidth(int position, int leftBound, int rightBound);
    static int ExtendMainPeaks(int* values, int& left, int& right, int step, float minDrop, int count, int level,
                               bool circular);
    static bool DistributionIterationNearByPeak(int* values, std::vector<int>* bounds,
                                                std::vector<std::pair<int, int>>& peaks, int& gathered,
                                                int& remaining, float mean, int count, bool circular);

private:
    int* m_data;
    // The indicator's own copy, not shared: a plain list, one allocation.
    std::vector<int> m_smoothed;
    int m_count;
    int m_smoothedCount;
    bool m_hasSmoothed;
    bool m_peaksSorted;
    bool m_valleysSorted;
    bool m_circular;
    std::vector<std::pair<int, int>> m_gatheredRanges;
    float m_average;
    float m_variance;
    int m_window;
};

template <typename T>
void VTStatisticalIndicator::EnhanceArray(T* src, T* dst, int count, int halfWidth, bool circular)
{
    if (halfWidth <= 0 || count <= 2) {
        for (int i = 0; i < count; ++i)
            dst[i] = src[i];
        return;
    }
    const int r = halfWidth < (count - 1) / 2 ? halfWidth : (count - 1) / 2;
    const auto at = [&](int j) {
        if (j < 0)
            return src[circular ? j + count : -j];
        if (j > count - 1)
            return src[circular ? j - count : 2 * (count - 1) - j];
        return src[j];
    };
    // Whole numbers add up in any order: the window slides, one value in and
    // one out per position, instead of being summed anew (arrays of
    // thousands with wide windows). Not in place: the sum would read results.
    if constexpr (std::is_integral<T>::value) {
        const std::less<const T*> before;
        if (!before(dst, src + count) || !before(src, dst + count)) {
            long long sum = 0;
            for (int j = -r; j <= r; ++j)
                sum += at(j);
            const auto slide = [&](int i) {
                dst[i] = static_cast<T>(sum);
                if (i + 1 < count)
                    sum += static_cast<long long>(at(i + r + 1)) - at(i - r);
            };
            // Only the windows at the two ends reach past the array.
            int i = 0;
            for (; i < count && i < r; ++i)
                slide(i);
            for (; i + r + 1 < count; ++i) {
                dst[i] = static_cast<T>(sum);
                sum += static_cast<long long>(src[i + r + 1]) - src[i - r];
            }
            for (; i < count; ++i)
                slide(i);
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        T sum = T();
        for (int j = i - r; j <= i + r; ++j)
            sum += at(j);
        dst[i] = sum;
    }
}

// Width of the span around the peaks whose counts stay above threshold.
VT_API int CalcPixelValueDistributionWidth(const std::vector<int>& peaks, const int* hist, int& left, int& right,
                                           int threshold, bool circular);

// Highest peak outside the given clusters (peak, left, right, sum each).
VT_API bool FindMaxPeak(int* values, std::vector<std::vector<int>>& clusters, int count);

}  // namespace veltrosan
