// The gray levels that separate the dark from the light population.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

// Flat or rising seven bins ahead (forward) or behind bin i.
bool JudgeIsFlatOrAscend(const int* values, int n, int i, float& slope, bool forward, float minDiff)
{
    slope = 0.0f;
    const int base = values[i];
    int largestDiff = 0;
    float largestRatio = 0.0f;
    float smallestRatio = 0.0f;
    bool allSmall = true;
    bool any = false;
    for (int k = 1; k <= 7; ++k) {
        const int j = forward ? i + k : i - k;
        if (j < 0 || j >= n)
            break;
        const int d = base - values[j];
        const float ratio = base != 0 ? static_cast<float>(d) / base : 0.0f;
        if (!any || d > largestDiff)
            largestDiff = d;
        if (!any || ratio > largestRatio)
            largestRatio = ratio;
        if (!any || ratio < smallestRatio)
            smallestRatio = ratio;
        if (std::fabs(ratio) > 0.05f)
            allSmall = false;
        any = true;
    }
    slope = std::max(0.0f, largestRatio);
    if (!any)
        return true;
    if (largestDiff < minDiff) {
        slope = 0.0f;
        return true;
    }
    return allSmall || smallestRatio < -0.1f;
}

// Moves a level past a shoulder: from start in direction dir, the first bin
// that turns flat or rising after a clear fall.
int ExtendLevel(const int* h, int n, int level, int start, int dir, int span, float minDiff, int bound)
{
    bool armed = false;
    for (int b = start;; b += dir) {
        if (dir > 0 && !(b < bound && b <= 248 && (armed || b < start + span)))
            break;
        if (dir < 0 && !(b > bound && b >= 8 && (armed || b > start - span)))
            break;
        if (b < 0 || b >= n)
            break;
        float slope = 0.0f;
        const bool flat = JudgeIsFlatOrAscend(h, n, b, slope, dir > 0, minDiff);
        if (flat && armed)
            return b;
        if (slope > 0.14f)
            armed = true;
    }
    return level;
}

int SpanFor(int levelCount, int peakCount)
{
    if (levelCount <= 0.75 * peakCount)
        return 10;
    if (levelCount <= 0.9 * peakCount)
        return 20;
    return 40;
}

}  // namespace

void VTStatisticalIndicator::identifyCriticalGreyScale(int& lowLevel, int& highLevel, bool extendLow,
                                                       bool extendHigh, int* highPeakOut, int* lowPeakOut,
                                                       bool* darkFlagOut, std::vector<int>* levels)
{
    lowLevel = -1;
    highLevel = -1;
    std::vector<int> peakBins;
    int second = -1;
    int main = -1;
    int secondValue = 0;
    int mainValue = 0;
    FindTwoPeaksInPixelValueDistribution(peakBins, second, main, secondValue, mainValue, 30, false);
    if (peakBins.size() > 3) {
        // Too many peaks: smooth once more and search again.
        std::vector<int> stronger(static_cast<size_t>(GetAnalysisCount()));
        EnhanceArray<int>(const_cast<int*>(GetAnalysisArray()), stronger.data(), GetAnalysisCount(), 5, false);
        m_smoothedCount = GetAnalysisCount();
        m_smoothed.swap(stronger);
        m_hasSmoothed = true;
        peakBins.clear();
        second = main = -1;
        secondValue = mainValue = 0;
        FindTwoPeaksInPixelValueDistribution(peakBins, second, main, secondValue, mainValue, 30, false);
    }
    const int peakCount = static_cast<int>(peakBins.size());
    const int* h = GetAnalysisArray();
    const int n = GetAnalysisCount();
    if (main < 0)
        return;
    if (second < 0) {
        if (main < 101) {
            lowLevel = main;
            highLevel = main / 2;
        } else {
            lowLevel = main / 2;
            highLevel = main;
        }
        return;
    }
    const int lo = std::min(main, second);
    const int hi = std::max(main, second);
    float slope = 0.0f;

    float minDiff = 0.01f * h[lo];
    lowLevel = lo;
    for (int b = lo; b < 251; ++b) {
        if (JudgeIsFlatOrAscend(h, n, b, slope, true, minDiff)) {
            lowLevel = b;
            break;
        }
    }
    if (lowPeakOut)
        *lowPeakOut = lo;
    if (!extendLow) {
        if (lowLevel > lo + (hi - lo) / 3) {
            const int ref = h[lowLevel];
            for (int b = lowLevel - 1; b > lo; --b) {
                if (h[b] > 1.5 * ref) {
                    lowLevel = b;
                    break;
                }
            }
        }
    } else {
        lowLevel = ExtendLevel(h, n, lowLevel, lowLevel + 7, 1, SpanFor(h[lowLevel], h[lo]), minDiff, hi);
    }

    minDiff = 0.01f * h[hi];
    highLevel = hi;
    for (int b = hi; b > 5; --b) {
        if (JudgeIsFlatOrAscend(h, n, b, slope, false, minDiff)) {
            highLevel = b;
            break;
        }
    }
    if (highPeakOut)
        *highPeakOut = hi;
    if (extendHigh)
        highLevel = ExtendLevel(h, n, highLevel, highLevel - 7, -1, SpanFor(h[highLevel], h[hi]), minDiff, lo);
    if (!extendLow && highLevel < hi - (hi - lo) / 3) {
        const int ref = h[highLevel];
        for (int b = highLevel + 1; b < hi; ++b) {
            if (h[b] > 1.5 * ref) {
                highLevel = b;
                break;
            }
        }
    }

    bool thirdUsed = false;
    if (highLevel - lowLevel < 30 && peakCount > 2) {
        int t = -1;
        for (int b : peakBins) {
            if (std::abs(b - main) > 14 && std::abs(b - second) > 14 && (b >= hi || b <= lo) &&
                (t < 0 || h[b] > h[t]))
                t = b;
        }
        if (t >= 0 && t < 240 && h[t] > 0.5 * secondValue) {
            thirdUsed = true;
            const bool nearHigh = std::abs(t - hi) < std::abs(t - lo);
            int& target = nearHigh ? highLevel : lowLevel;
            minDiff = 0.01f * h[t];
            bool found = false;
            if (nearHigh) {
                for (int b = t; b > 5 && !found; --b)
                    if (JudgeIsFlatOrAscend(h, n, b, slope, false, minDiff)) {
                        target = b;
                        found = true;
                    }
            } else {
                for (int b = t; b < 251 && !found; ++b)
                    if (JudgeIsFlatOrAscend(h, n, b, slope, true, minDiff)) {
                        target = b;
                        found = true;
                    }
            }
            if (found) {
                if (nearHigh && highPeakOut)
                    *highPeakOut = t;
                if (!nearHigh && lowPeakOut)
                    *lowPeakOut = t;
                if (darkFlagOut && main >= 91 && main <= 149) {
                    const int m1 = std::min(second, t);
                    const int m2 = std::max(second, t);
                    if (h[m1] < 0.38 * h[main] && h[m2] < 0.68 * h[main] && m1 < 40 && main < m2)
                        *darkFlagOut = true;
                }
            }
            const int span = SpanFor(h[target], h[t]);
            if (nearHigh)
                target = ExtendLevel(h, n, target, target - 7, -1, span, minDiff, hi);
            else
                target = ExtendLevel(h, n, target, target + 7, 1, span, minDiff, lo);
        }
    }

    if (!levels)
        return;
    levels->push_back((lowLevel + highLevel) / 2);
    if (thirdUsed || highLevel - lowLevel <= 128)
        return;
    int sparse = 0;
    for (int b = lowLevel; b < highLevel; ++b)
        if (h[b] <= mainValue / 128)
            ++sparse;
    if (sparse >= 13)
        return;
    std::vector<int> leftDrops;
    std::vector<int> rightDrops;
    float leftRatio = 0.0f;
    float rightRatio = 0.0f;
    for (int b = lo; b < lowLevel; ++b) {
        const int d = h[b] - h[b + 1];
        if (d >= 0) {
            leftDrops.push_back(d);
            if (h[b] > 0)
                leftRatio = std::max(leftRatio, static_cast<float>(d) / h[b]);
        }
    }
    for (int b = hi; b > highLevel; --b) {
        const int d = h[b] - h[b - 1];
        if (d >= 0) {
            rightDrops.push_back(d);
            if (h[b] > 0)
                rightRatio = std::max(rightRatio, static_cast<float>(d) / h[b]);
        }
    }
    if (leftRatio >= 0.6f || rightRatio >= 0.6f)
        return;
    std::sort(leftDrops.begin(), leftDrops.end(), CmpLargeToSmall);
    std::sort(rightDrops.begin(), rightDrops.end(), CmpLargeToSmall);
    const int m = static_cast<int>(std::min(leftDrops.size(), rightDrops.size()));
    const int k = static_cast<int>((m < 18 ? m * 0.5 : m * 0.33) + 0.5);
    const long long leftSum = std::accumulate(leftDrops.begin(), leftDrops.begin() + k, 0LL);
    const long long rightSum = std::accumulate(rightDrops.begin(), rightDrops.begin() + k, 0LL);
    if (leftSum < rightSum) {
        levels->push_back(highLevel);
        levels->push_back(lowLevel);
    } else {
        levels->push_back(lowLevel);
        levels->push_back(highLevel);
    }
}

}  // namespace veltrosan
