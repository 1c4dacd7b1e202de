// Peaks of 256-bin pixel-value distributions, the two main peaks, and the
// dominant peaks of circular histograms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

constexpr int kBins = 256;

// Whether hist[i] is a peak against its five neighbours on each side; the
// neighbour index is mapped by wrap (loop) and must stay in range otherwise.
template <typename Wrap>
bool IsLocalPeak(const int* hist, int i, int n, int minValue, Wrap wrap)
{
    const int v = hist[i];
    if (v < minValue)
        return false;
    for (int k = 1; k <= 5; ++k) {
        if (v < hist[wrap(i - k)] || v <= hist[wrap(i + k)])
            return false;
    }
    if (v == hist[wrap(i - 1)]) {
        // A plateau counts once, at its right end, when it rose from below.
        int j = i - 1;
        for (int steps = 0; steps < n; ++steps, --j) {
            const int idx = wrap(j);
            if (idx < 0)
                return false;
            if (hist[idx] != v)
                return hist[idx] < v;
        }
        return false;
    }
    return true;
}

}  // namespace

int VTStatisticalIndicator::CalcPeaksIndexInPixelValueDistribution(std::vector<int>& peaks, const int* hist,
                                                                   int minValue)
{
    auto clampIndex = [](int i) { return i < 0 ? -1 : i; };
    std::vector<int> interior;
    for (int i = 5; i <= 250; ++i)
        if (IsLocalPeak(hist, i, kBins, minValue, clampIndex))
            interior.push_back(i);

    int leftEdge = 0;
    for (int i = 1; i <= 4; ++i)
        if (hist[i] > hist[leftEdge])
            leftEdge = i;
    bool leftOk = hist[leftEdge] >= minValue;
    for (int i = 5; i <= 9 && leftOk; ++i)
        leftOk = hist[leftEdge] >= hist[i];

    int rightEdge = 251;
    for (int i = 252; i <= 255; ++i)
        if (hist[i] >= hist[rightEdge])
            rightEdge = i;
    bool rightOk = hist[rightEdge] >= minValue;
    for (int i = 246; i <= 250 && rightOk; ++i)
        rightOk = hist[rightEdge] >= hist[i];

    int best = -1;
    int bestCount = 0;
    auto consider = [&](int bin) {
        if (best < 0 || hist[bin] > bestCount) {
            best = bin;
            bestCount = hist[bin];
        }
    };
    for (int bin : interior)
        consider(bin);
    if (leftOk)
        consider(leftEdge);
    if (rightOk)
        consider(rightEdge);

    peaks.insert(peaks.end(), interior.begin(), interior.end());
    if (leftOk)
        peaks.insert(peaks.begin(), leftEdge);
    if (rightOk)
        peaks.push_back(rightEdge);
    return best;
}

int VTStatisticalIndicator::CalcPeaksIndexInPixelValueDistributionUnderCircleIndex(std::vector<int>& peaks,
                                                                                   const int* hist, int lastBin,
                                                                                   int minValue)
{
    const int n = lastBin + 1;
    if (n <= 0)
        return -1;
    auto wrap = [n](int i) { return ((i % n) + n) % n; };
    int best = -1;
    for (int i = 0; i < n; ++i) {
        if (!IsLocalPeak(hist, i, n, minValue, wrap))
            continue;
        peaks.push_back(i);
        if (best < 0 || hist[i] > hist[best])
            best = i;
    }
    return best;
}

bool VTStatisticalIndicator::FindTwoPeaksInPixelValueDistribution(std::vector<int>& peakBins, int& secondPeak,
                                                                  int& mainPeak, int& secondValue, int& mainValue,
                                                                  int minDistance, bool refine)
{
    const int* h = GetAnalysisArray();
    if (GetAnalysisCount() < kBins)
        return false;
    CalcPeaksIndexInPixelValueDistribution(peakBins, h, 6);
    if (peakBins.empty())
        return false;
    for (int b : peakBins) {
        if (h[b] > mainValue) {
            mainValue = h[b];
            mainPeak = b;
        }
    }
    if (mainPeak < 0)
        return false;
    for (;;) {
        for (int b : peakBins) {
            if (std::abs(b - mainPeak) >= minDistance && h[b] > secondValue) {
                secondValue = h[b];
                secondPeak = b;
            }
        }
        if (secondPeak < 0)
            return false;
        const int lo = std::min(mainPeak, secondPeak);
        const int hi = std::max(mainPeak, secondPeak);
        if (peakBins.size() < 3 || hi - lo > 39)
            break;
        int valley = mainValue;
        for (int i = lo + 1; i < hi; ++i)
            valley = std::min(valley, h[i]);
        if (valley <= 0.85 * mainValue && lo < 200)
            break;
        peakBins.erase(std::find(peakBins.begin(), peakBins.end(), secondPeak));
        secondPeak = -1;
        secondValue = -1;
    }

    if (peakBins.size() > 2) {
        std::vector<std::pair<int, int>> byCount;
        for (int b : peakBins)
            byCount.emplace_back(b, h[b]);
        std::sort(byCount.begin(), byCount.end(), FeaturePosition_FeatureHeight_Compare_LargeToSmall);
        bool removedAny = false;
        bool again = true;
        while (again && byCount.size() > 2) {
            again = false;
            for (int k = static_cast<int>(byCount.size()) - 1; k >= 0; --k) {
                const int bin = byCount[static_cast<size_t>(k)].first;
                const double fraction = bin <= 30 ? 0.2 : (bin <= 60 ? 0.25 : 0.35);
                if (bin != secondPeak &&
                    byCount[static_cast<size_t>(k)].second <= static_cast<int>(fraction * mainValue)) {
                    byCount.erase(byCount.begin() + k);
                    removedAny = true;
                    again = true;
                    break;
                }
            }
        }
        if (removedAny) {
            peakBins.clear();
            for (const auto& p : byCount)
                peakBins.push_back(p.first);
            std::sort(peakBins.begin(), peakBins.end());
        }
    }

    bool result = true;
    if (4 * secondValue < mainValue) {
        const int lo = std::min(mainPeak, secondPeak);
        const int hi = std::max(mainPeak, secondPeak);
        int valley = 99999;
        for (int i = lo + 1; i < hi; ++i)
            valley = std::min(valley, h[i]);
        if (valley > 0.6 * secondValue)
            result = false;
    }

    if (refine && m_hasSmoothed) {
        auto refineBin = [this](int& bin, int& value) {
            const int from = std::max(bin, 5) - 5;
            const int to = std::min(std::min(bin, 250) + 5, m_count - 1);
            int best = -1;
            int bestValue = 0;
            for (int i = from; i <= to; ++i) {
                if (m_data[i] > bestValue) {
                    bestValue = m_data[i];
                    best = i;
                }
            }
            bin = best;
            value = bestValue;
        };
        refineBin(mainPeak, mainValue);
        refineBin(secondPeak, secondValue);
    }
    return result;
}

int VTStatisticalIndicator::CalcDistanceOfTwoHighPeak()
{
    std::vector<int> peakBins;
    int second = -1;
    int main = -1;
    int secondValue = 0;
    int mainValue = 0;
    FindTwoPeaksInPixelValueDistribution(peakBins, second, main, secondValue, mainValue, 30, false);
    return second >= 0 && main >= 0 ? std::abs(main - second) : 0;
}

bool VTStatisticalIndicator::CalcPeakIdAndGatheringRatio(PeakInfoStruct& info)
{
    info = PeakInfoStruct();
    const int* h = GetAnalysisArray();
    const int n = GetAnalysisCount();
    if (n <= 0)
        return true;

    struct Range {
        int first;
        int last;  // first > last wraps past the end
    };
    std::vector<Range> freeRanges;
    bool wrapMade = false;
    if (m_gatheredRanges.empty()) {
        freeRanges.push_back({0, n - 1});
    } else {
        const int s = m_gatheredRanges.front().first;
        const int e = m_gatheredRanges.back().second;
        if (m_circular && s > 0) {
            if (e < n - 1) {
                freeRanges.push_back({e + 1, s - 1});
                wrapMade = true;
            } else {
                freeRanges.push_back({0, s - 1});
            }
        } else if (!m_circular && s > 0) {
            freeRanges.push_back({0, s - 1});
        }
        for (size_t i = 1; i < m_gatheredRanges.size(); ++i)
            if (m_gatheredRanges[i].first > m_gatheredRanges[i - 1].second + 1)
                freeRanges.push_back({m_gatheredRanges[i - 1].second + 1, m_gatheredRanges[i].first - 1});
        if (!wrapMade && e < n - 1)
            freeRanges.push_back({e + 1, n - 1});
    }

    auto inRange = [](const Range& r, int b) {
        return r.first <= r.last ? (b >= r.first && b <= r.last) : (b >= r.first || b <= r.last);
    };
    int freeLength = 0;
    long long freeSum = 0;
    int peak = -1;
    size_t peakRange = 0;
    for (size_t k = 0; k < freeRanges.size(); ++k) {
        const Range& r = freeRanges[k];
        const int len = r.first <= r.last ? r.last - r.first + 1 : n - r.first + r.last + 1;
        for (int i = 0, b = r.first; i < len; ++i, b = (b + 1) % n) {
            ++freeLength;
            freeSum += h[b];
            if (peak < 0 || h[b] > h[peak]) {
                peak = b;
                peakRange = k;
            }
        }
    }
    if (peak < 0 || freeLength <= 0)
        return true;

    const int threshold = std::max(m_window, static_cast<int>(freeSum / freeLength));
    const bool bounded = !(m_circular && m_gatheredRanges.empty());
    long long sum = h[peak];
    int runLength = 1;
    int bounds[2] = {peak, peak};
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? -1 : 1;
        int b = peak;
        for (int steps = 0; steps < n - runLength; ++steps) {
            int nb = b + dir;
            if (nb < 0 || nb >= n) {
                if (!m_circular)
                    break;
                nb = (nb + n) % n;
            }
            if (steps > 0 && bounded && !inRange(freeRanges[peakRange], nb))
                break;
            if (h[nb] < threshold)
                break;
            sum += h[nb];
            ++runLength;
            b = nb;
        }
        bounds[side] = b;
    }
    const int left = bounds[0];
    const int right = bounds[1];
    const float ratio = freeSum > 0 ? static_cast<float>(static_cast<double>(sum) / freeSum) : 0.0f;

    if (left <= right) {
        m_gatheredRanges.emplace_back(left, right);
    } else {
        m_gatheredRanges.emplace_back(0, right);
        m_gatheredRanges.emplace_back(left, n - 1);
    }
    std::sort(m_gatheredRanges.begin(), m_gatheredRanges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : m_gatheredRanges) {
        if (!merged.empty() && r.first - merged.back().second - 1 <= 0.1 * n)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    m_gatheredRanges.swap(merged);

    const int peakCount = h[peak];
    int peakBin = peak;
    if (m_window > 0) {
        int best = -1;
        int bestValue = 0;
        for (int i = peak - m_window; i <= peak + m_window; ++i) {
            int k = i;
            if (m_circular)
                k = ((i % m_count) + m_count) % m_count;
            else if (i < 0 || i >= m_count)
                continue;
            if (m_data[k] > bestValue) {
                bestValue = m_data[k];
                best = k;
            }
        }
        if (best >= 0)
            peakBin = best;
    }
    const int excessRun = m_window < 0 ? runLength : std::max(0, runLength - (2 * m_window + 1));
    float score = 30.0f * (1.0f - static_cast<float>(excessRun) / freeLength);
    if (peakCount > 0)
        score += 70.0f * std::max(0, peakCount - threshold) / peakCount;

    info.peakIdx = peakBin;
    info.gatheringRatio = ratio;
    info.score = score;
    info.leftBound = left;
    info.rightBound = right;
    return true;
}

}  // namespace veltrosan
