// Widths of extremes, main values, hump extension and crowding of distributions.
#include <algorithm>
#include <cstdlib>

#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

// All three tables are indexed by level, 0 to 9. Higher levels look further ahead, ask for less
// drop and allow a steeper rise, so the bounds move out more readily.
const float kFixedStepVariableStepRatio[10] = {1.0f, 1.0f, 1.2f, 1.2f, 1.3f, 1.3f, 1.4f, 1.4f, 1.4f, 1.4f};
const float kPeakIterationGradientDescentTimes[10] = {2.0f, 1.6f, 1.3f, 1.1f, 1.0f, 0.9f, 0.7f, 0.4f, 0.2f, 0.1f};
const float kPeakIterationGradientAscentTimes[10] = {0.1f, 0.2f, 0.4f, 0.7f, 0.9f, 1.0f, 1.1f, 1.3f, 1.6f, 2.0f};

int Wrap(int i, int count)
{
    return ((i % count) + count) % count;
}

}  // namespace

// Measures a hump or dip as the distance between its steepest steps on either side of position. In
// 0 0 9 9 9 0 with position 3 and bounds 0 and 5 the steps lie at 2 and 5, so the width is 3. Of
// equal steps the nearest wins; a side without a pair to compare falls back to the end of the
// array.
int VTStatisticalIndicator::CalcMaxDiffPositionWidth(int position, int leftBound, int rightBound)
{
    const int* q = GetAnalysisArray();
    const int n = GetAnalysisCount();
    int leftFlank = 0;
    long long best = -1;
    for (int i = std::min(position, n - 1); i >= leftBound + 1 && i >= 1; --i) {
        const long long d = std::llabs(static_cast<long long>(q[i]) - q[i - 1]);
        if (d > best) {
            best = d;
            leftFlank = i;
        }
    }
    int rightFlank = n - 1;
    best = -1;
    for (int j = std::max(position + 1, 1); j <= rightBound && j < n; ++j) {
        const long long d = std::llabs(static_cast<long long>(q[j]) - q[j - 1]);
        if (d > best) {
            best = d;
            rightFlank = j;
        }
    }
    return rightFlank - leftFlank;
}

// index counts in peaks or valleys as they stand, which need not be in position order. The extreme
// is therefore looked up again by position, and its neighbours of the other kind limit the search
// for its flanks.
int VTStatisticalIndicator::CalcPeakOrValleyWidth(int index, bool isPeak)
{
    const auto& kind = isPeak ? peaks : valleys;
    if (index < 0 || index >= static_cast<int>(kind.size()))
        return 0;
    const auto& own = isPeak ? (m_peaksSorted ? peaksByPosition : peaks)
                             : (m_valleysSorted ? valleysByPosition : valleys);
    const auto& other = isPeak ? (m_valleysSorted ? valleysByPosition : valleys)
                               : (m_peaksSorted ? peaksByPosition : peaks);
    const int position = kind[static_cast<size_t>(index)].first;
    int k = -1;
    for (size_t i = 0; i < own.size(); ++i)
        if (own[i].first == position) {
            k = static_cast<int>(i);
            break;
        }
    if (k < 0)
        return 0;
    // Peaks and valleys alternate; find the opposite extremes around this one.
    const bool otherStartsLater = other.empty() || other.front().first > own.front().first;
    // With peaks at 10 and 30 and a valley at 20, the valleys start later: the first peak is
    // bounded by the array start and 20, the second by 20 and the array end.
    const int leftIdx = otherStartsLater ? k - 1 : k;
    const int rightIdx = otherStartsLater ? k : k + 1;
    const int n = static_cast<int>(other.size());
    const int leftBound = leftIdx >= 0 && leftIdx < n ? other[static_cast<size_t>(leftIdx)].first : 0;
    const int rightBound =
        rightIdx >= 0 && rightIdx < n ? other[static_cast<size_t>(rightIdx)].first : GetAnalysisCount() - 1;
    return CalcMaxDiffPositionWidth(position, leftBound, rightBound);
}

// Returns the distance between the two main peaks, widened to other peaks that reach a fifth of
// the second one's height. With peaks at 200 and 80, the second 500 high, a peak of 150 at bin 40
// makes it 160.
int VTStatisticalIndicator::CalcDistanceOfTwoPeak()
{
    std::vector<int> peakBins;
    int second = -1;
    int main = -1;
    int secondValue = 0;
    int mainValue = 0;
    FindTwoPeaksInPixelValueDistribution(peakBins, second, main, secondValue, mainValue, 30, false);
    if (second < 0 || main < 0)
        return 0;
    const int* h = GetAnalysisArray();
    const int threshold = static_cast<int>(0.2 * secondValue);
    int lowest = std::min(main, second);
    int highest = std::max(main, second);
    for (int b : peakBins) {
        if (h[b] >= threshold) {
            lowest = std::min(lowest, b);
            highest = std::max(highest, b);
        }
    }
    return highest - lowest;
}

float VTStatisticalIndicator::CalcReliablePeakIndexRangeVec(std::vector<std::pair<int, int>>&)
{
    if (GetAnalysisCount() >= 256) {
        std::vector<int> unused;
        CalcPeaksIndexInPixelValueDistribution(unused, GetAnalysisArray(), 6);
    }
    return 0.0f;
}

// Grows a hump from the highest bin to both sides and returns that bin if the hump holds more than
// 60 percent of the total, else -1. out is filled even when that last test fails, but not on the
// early returns; CalcDistributionMainValuePosition tells the cases apart by out[4].
int VTStatisticalIndicator::CalcDistributionMainVaule(const int* values, int count, int* out)
{
    if (!values || count <= 0)
        return -1;
    int main = 0;
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        total += values[i];
        if (values[i] > values[main])
            main = i;
    }
    const int peak = values[main];
    if (peak <= 0)
        return -1;
    long long sum = peak;
    const int low = static_cast<int>(0.01 * peak + 0.5);
    const int high = static_cast<int>(0.7 * peak + 0.5);

    // One side of the hump; returns its bound.
    auto walk = [&](int dir) {
        const int endBin = dir < 0 ? 0 : count - 1;
        const int lastInner = dir < 0 ? 1 : count - 2;
        // The tests below read two bins ahead, so a side with one bin or none is taken whole.
        if ((dir < 0 && main <= 1) || (dir > 0 && main >= count - 2)) {
            for (int b = main + dir; dir < 0 ? b >= 0 : b < count; b += dir)
                sum += values[b];
            return endBin;
        }
        for (int b = main + dir;; b += dir) {
            // Must come before the tests: from here b + 2 * dir would leave the array. The last
            // two bins are counted in unchecked.
            if (b == lastInner) {
                sum += values[b] + values[endBin];
                return endBin;
            }
            const int v = values[b];
            sum += v;
            // At or below 1 percent of the peak the hump is over. This also keeps v above zero for
            // the divisions.
            if (v <= low) {
                sum -= v;
                return b - dir;
            }
            if (v < high) {
                const double r1 = static_cast<double>(v - values[b + dir]) / v;
                // A next bin more than 10 percent higher starts another hump, so this valley bin
                // is left out: 100 followed by 111 stops here.
                if (r1 < -0.1) {
                    sum -= v;
                    return b - dir;
                }
                const double r2 = static_cast<double>(v - values[b + 2 * dir]) / v;
                // The tail has gone flat when neither of the next two bins falls by more than 20
                // percent, as in 100, 85, 82. Bin b still belongs to the hump.
                if (r1 <= 0.2 && r2 <= 0.2)
                    return b;
            }
        }
    };
    const int left = walk(-1);
    const int right = walk(1);
    if (out) {
        out[0] = left;
        out[1] = right;
        out[2] = static_cast<int>(sum);
        out[3] = static_cast<int>(total);
        out[4] = main;
    }
    return sum > 0.6 * total ? main : -1;
}

// Takes humps off one after another, zeroing their bins in the caller's array, until they hold
// more than 95 percent of the first total, which is returned. A hump under 60 percent still
// counts, since the return value of CalcDistributionMainVaule is not used.
int VTStatisticalIndicator::CalcDistributionMainValuePosition(std::vector<DistributionMainValueInfo>& infos,
                                                              int* values, int count)
{
    int result = 0;
    long long gathered = 0;
    for (bool first = true;; first = false) {
        // Reset each round, because an all-zero rest returns early without touching out, and -1 in
        // out[4] then ends the loop.
        int out[5] = {0, 0, 0, 0, -1};
        CalcDistributionMainVaule(values, count, out);
        if (out[4] < 0)
            break;
        if (first)
            result = out[3];
        gathered += out[2];
        for (int b = out[0]; b <= out[1]; ++b)
            values[b] = 0;
        DistributionMainValueInfo info;
        info.left = out[0];
        info.right = out[1];
        info.main = out[4];
        info.sum = out[2];
        infos.push_back(info);
        if (gathered > 0.95 * result || out[2] <= 0)
            break;
    }
    return result;
}

// Moves left and right outward as long as the slope keeps falling and returns the pixels gained,
// without the old bounds, so the caller can add them to its own sum. On a loop both bounds must
// start within 0 to count - 1.
int VTStatisticalIndicator::ExtendMainPeaks(int* values, int& left, int& right, int step, float minDrop, int count,
                                            int level, bool circular)
{
    if (!values || count <= 0)
        return 0;
    level = std::max(0, std::min(9, level));
    const float x = minDrop <= 0.0f ? 1.0f : minDrop;
    const int far = std::max(2, static_cast<int>(step * kFixedStepVariableStepRatio[level]));
    const int oldLeft = left;
    const int oldRight = right;

    auto extendSide = [&](int& bound, int dir) {
        int p = bound;
        int run = 0;
        int fallback = p;
        for (int steps = 0; steps < count; ++steps) {
            if (!circular && (p < 0 || p >= count))
                break;
            int maxV = values[p];
            int minV = values[p];
            int best = -1;
            int bestDistance = 0;
            for (int k = 0; k < far; ++k) {
                int b = p + dir * k;
                if (circular)
                    b = Wrap(b, count);
                else if (b < 0 || b >= count)
                    break;
                maxV = std::max(maxV, values[b]);
                minV = std::min(minV, values[b]);
                if (k < step && values[b] > values[p] && (best < 0 || values[b] > values[best])) {
                    best = b;
                    bestDistance = k;
                }
            }
            const float slope =
                best >= 0 && bestDistance > 0 ? static_cast<float>(values[best] - values[p]) / bestDistance : 0.0f;
            const float drop = static_cast<float>(maxV - minV);
            if (!(drop >= kPeakIterationGradientDescentTimes[level] * x &&
                  slope <= kPeakIterationGradientAscentTimes[level] * x))
                break;
            if (slope > 0.0f || drop < 2.0f * x) {
                // A few weak or rising steps in a row are allowed. With count 256 the eleventh
                // returns the bound to the last place with a clear drop, or to its start.
                if (++run > 0.04 * count) {
                    bound = fallback;
                    break;
                }
            } else {
                run = 0;
                fallback = p;
            }
            bound = p;
            if (!circular && (p == 0 || p == count - 1) && ((dir < 0) == (p == 0)))
                break;
            p += dir;
            if (circular)
                p = Wrap(p, count);
        }
    };
    extendSide(left, -1);
    extendSide(right, 1);

    long long added = 0;
    auto sumBetween = [&](int from, int to, int dir) {
        for (int b = from, steps = 0; b != to && steps < count; ++steps) {
            added += values[b];
            b += dir;
            if (circular)
                b = Wrap(b, count);
            else if (b < 0 || b >= count)
                break;
        }
    };
    if (left != oldLeft)
        sumBetween(left, oldLeft, 1);
    if (right != oldRight)
        sumBetween(right, oldRight, -1);
    return static_cast<int>(added);
}

// Returns the pixels gathered around the highest bin: first the run of bins at or above the mean,
// then the slopes ExtendMainPeaks adds. left and right end up as the extended bounds; they are not
// set when -1 is returned.
int VTStatisticalIndicator::CalcDistributionCrowdingLevel(int* values, int count, int& left, int& right, int& peak,
                                                          int level)
{
    if (!values || count <= 0)
        return -1;
    peak = 0;
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        total += values[i];
        if (values[i] > values[peak])
            peak = i;
    }
    const int m = values[peak];
    if (m == 0)
        return -1;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] > (m >> 6))
            ++n;
    // Only bins above 1/64 of the peak enter the divisor, so long empty stretches do not pull the
    // mean down.
    const double mean = n > 0 ? static_cast<double>(total) / n : 0.0;
    long long sum = m;
    left = 0;
    for (int b = peak - 1; b >= 0; --b) {
        if (values[b] < mean) {
            left = b + 1;
            break;
        }
        sum += values[b];
    }
    right = count - 1;
    for (int b = peak + 1; b < count; ++b) {
        if (values[b] < mean) {
            right = b - 1;
            break;
        }
        sum += values[b];
    }
    // A sixteenth of the occupied bins: 100 of them give a step of 6. For peaks under 32, m >> 5
    // is 0, which ExtendMainPeaks takes as 1.
    const int step = std::max(2, static_cast<int>(n * 0.0625 + 0.5));
    return static_cast<int>(sum) +
           ExtendMainPeaks(values, left, right, step, static_cast<float>(m >> 5), count, level, false);
}

}  // namespace veltrosan
