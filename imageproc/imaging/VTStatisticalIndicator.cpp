#include "falvex/VTStatisticalIndicator.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "falvex/VTSortCompare.h"
#include "ostrune/KeptLists.h"
#include "ostrune/PerThread.h"

namespace veltrosan {

namespace {

// The lists of indicators gone, kept by the thread for the next ones: an
// indicator is made for every histogram of a zone's rows and edges.
struct KeptIndicatorLists {
    static constexpr size_t kMaxKept = 8;
    std::vector<std::vector<int>> smoothed;
    std::vector<std::vector<std::pair<int, int>>> extremes;
};

}  // namespace

VTStatisticalIndicator::VTStatisticalIndicator(int* data, int count, int window, bool padEnd, bool circular)
    : m_data(data),
      m_count(count),
      m_smoothedCount((padEnd && !circular) ? count + 3 : count),
      m_hasSmoothed(false),
      m_peaksSorted(false),
      m_valleysSorted(false),
      m_circular(circular),
      m_average(-1.0f),
      m_variance(-1.0f),
      m_window(window)
{
    KeptIndicatorLists& kept = PerThread<KeptIndicatorLists>();
    for (std::vector<std::pair<int, int>>* list : {&peaks, &valleys, &peaksByPosition, &valleysByPosition}) {
        *list = TakeKeptList(kept.extremes);
        list->clear();
    }
    if (window < 0 || count < 0)
        return;
    m_smoothed = TakeKeptList(kept.smoothed);
    m_smoothed.assign(static_cast<size_t>(m_smoothedCount), 0);
    m_hasSmoothed = true;
    EnhanceArray<int>(m_data, m_smoothed.data(), count, window, circular);
}

VTStatisticalIndicator::~VTStatisticalIndicator()
{
    KeptIndicatorLists* kept = PerThreadIfLive<KeptIndicatorLists>();
    if (kept == nullptr)
        return;
    for (std::vector<std::pair<int, int>>* list : {&peaks, &valleys, &peaksByPosition, &valleysByPosition})
        KeepList(kept->extremes, *list, 4 * KeptIndicatorLists::kMaxKept);
    KeepList(kept->smoothed, m_smoothed, KeptIndicatorLists::kMaxKept);
}

void VTStatisticalIndicator::CalcPeaksOrValleys(int minWidth, int minDelta, PeakValleyCalculationMethod method)
{
    const bool wantPeaks = method == PVCM_PEAK || method == PVCM_PEAK_AND_VALLEY;
    const bool wantValleys = method == PVCM_VALLEY || method == PVCM_PEAK_AND_VALLEY;
    if (!wantPeaks && !wantValleys)
        return;
    FindExtremes(GetAnalysisArray(), GetAnalysisCount(), minWidth, minDelta, wantPeaks ? &peaks : nullptr,
                 wantValleys ? &valleys : nullptr);
}

void VTStatisticalIndicator::FindExtremes(const int* q, int n, int minWidth, int minDelta,
                                          std::vector<std::pair<int, int>>* peaks,
                                          std::vector<std::pair<int, int>>* valleys)
{
    // Zeros before the first value leave the anchor reset and nothing found;
    // past the last value (without a minimum width) no extreme can be
    // found that was not found on reaching it.
    int from = 0;
    int end = n - 1;
    if (minDelta >= 1) {
        while (from < end && q[from] == 0)
            ++from;
        if (minWidth <= 0) {
            int last = end;
            while (last > from && q[last] == 0)
                --last;
            end = std::min(end, last + 1);
        }
    }
    int h = -1;
    int g = 0;
    bool resetAnchor = true;
    for (int i = from; i < end; ++i) {
        if (resetAnchor)
            g = i;
        // A step from a zero anchor to a zero, as in the gaps of a sparse
        // histogram, finds no extreme: it leaves the anchor reset or, where
        // the last extreme stands far enough from zero, kept. The steps after
        // it to zeros end the same way, so a run of them is taken at once.
        if (minDelta >= 1 && q[g] == 0 && q[i + 1] == 0) {
            resetAnchor = h == -1 || (q[h] < minDelta && q[h] > -minDelta);
            while (i + 1 < end && q[i + 2] == 0)
                ++i;
            continue;
        }
        const long long m = q[g];
        // 64-bit differences: their signs decide, and they may exceed 32 bits.
        const long long o = h == -1 ? m : m - q[h];
        if (std::llabs(o) < minDelta) {
            resetAnchor = true;
            continue;
        }
        const long long r = m - q[i + 1];
        if ((o > 0 && r < 0) || (o < 0 && r > 0)) {
            resetAnchor = true;
            continue;
        }
        if (std::llabs(r) < minDelta || (minWidth > 0 && (i + 1) - h < minWidth)) {
            resetAnchor = false;
            continue;
        }
        if (o > 0 && peaks != nullptr)
            peaks->emplace_back(g, static_cast<int>(m));
        else if (o < 0 && valleys != nullptr)
            valleys->emplace_back(g, static_cast<int>(m));
        h = g;
        g = i + 1;
        resetAnchor = false;
    }
}

void VTStatisticalIndicator::SortPeaksOrValleysInfoByValue(PeakValleyCalculationMethod method, bool largeToSmall)
{
    if (method == PVCM_PEAK || method == PVCM_PEAK_AND_VALLEY)
        m_peaksSorted = true;
    if (method == PVCM_VALLEY || method == PVCM_PEAK_AND_VALLEY)
        m_valleysSorted = true;
    auto sortKind = [largeToSmall](std::vector<std::pair<int, int>>& v, std::vector<std::pair<int, int>>& byPos) {
        byPos = v;
        std::sort(v.begin(), v.end(),
                  largeToSmall ? FeaturePosition_FeatureHeight_Compare_LargeToSmall
                               : FeaturePosition_FeatureHeight_Compare_SmallToLarge);
    };
    if (m_peaksSorted)
        sortKind(peaks, peaksByPosition);
    if (m_valleysSorted)
        sortKind(valleys, valleysByPosition);
}

float VTStatisticalIndicator::GetOriAverage()
{
    if (m_average < 0.0f) {
        if (m_count <= 0) {
            m_average = 0.0f;
        } else {
            double sum = 0.0;
            for (int i = 0; i < m_count; ++i)
                sum += m_data[i];
            m_average = static_cast<float>(sum / m_count);
        }
    }
    return m_average;
}

float VTStatisticalIndicator::GetOriVariance()
{
    if (m_variance < 0.0f) {
        m_variance = 0.0f;
        const float mean = GetOriAverage();
        if (m_count > 0) {
            double sum = 0.0;
            for (int i = 0; i < m_count; ++i) {
                const double d = m_data[i] - mean;
                sum += d * d;
            }
            m_variance = static_cast<float>(sum / m_count);
        }
    }
    return m_variance;
}

namespace {

bool IsCovered(const std::vector<OneDimentionClusterInfo>& clusters, int bin, bool circular, bool& endScan)
{
    for (const auto& c : clusters) {
        if (c.first <= c.last) {
            if (bin >= c.first && bin <= c.last)
                return true;
        } else if (circular) {
            if (bin <= c.last)
                return true;
            if (bin >= c.first) {
                endScan = true;
                return true;
            }
        }
    }
    return false;
}

// Adds one cluster around the highest free bin; false when none is left.
bool FindNextPeak(const int* histogram, std::vector<OneDimentionClusterInfo>& clusters, int n, bool circular,
                  int mergeDistance, int minPeak)
{
    int p = -1;
    int best = -1;
    for (int b = 0; b < n; ++b) {
        bool endScan = false;
        if (IsCovered(clusters, b, circular, endScan)) {
            if (endScan)
                break;
            continue;
        }
        if (histogram[b] >= best) {
            best = histogram[b];
            p = b;
        }
    }
    if (p < 0 || best < minPeak)
        return false;

    int rightLimit = n - 1;
    int leftLimit = 0;
    if (!circular) {
        for (const auto& c : clusters) {
            if (c.first > p)
                rightLimit = std::min(rightLimit, c.first);
            if (c.last < p)
                leftLimit = std::max(leftLimit, c.last);
        }
    } else {
        const int half = 180;
        int rightDistance = n;
        int leftDistance = n;
        for (const auto& c : clusters) {
            const int f = c.first;
            const int l = c.last;
            if (f + half - p < rightDistance && l < p) {
                rightLimit = f;
                rightDistance = p < f ? f - p : f + half - p;
            } else if (f - p < rightDistance && p < f) {
                rightLimit = f;
                rightDistance = f - p;
            }
            if (half - l + p < leftDistance && p < f) {
                leftLimit = l;
                leftDistance = l < p ? p - l : l + half - p;
            } else if (p - l < leftDistance && l < p) {
                leftLimit = l;
                leftDistance = p - l;
            }
        }
    }

    const int peakCount = histogram[p];
    auto walk = [&](int limit, int direction) {
        int b = p;
        for (int steps = 0; b != limit && steps < n; ++steps) {
            int d = b + direction;
            if (circular)
                d = (d + n) % n;
            else if (d < 0 || d >= n)
                break;
            const bool falls = histogram[b] < histogram[d] || histogram[d] < (minPeak >> 1);
            if (falls && (histogram[b] <= (peakCount >> 1) || b == p))
                break;
            b = d;
        }
        return b;
    };
    const int last = walk(rightLimit, 1);
    const int first = walk(leftLimit, -1);

    if (mergeDistance != 0) {
        for (auto& c : clusters) {
            const bool near = circular ? (p + n - c.peak <= mergeDistance || n - p + c.peak <= mergeDistance ||
                                          std::abs(p - c.peak) <= mergeDistance)
                                       : std::abs(p - c.peak) <= mergeDistance;
            if (!near)
                continue;
            if (!circular) {
                c.first = std::min(c.first, first);
                c.last = std::max(c.last, last);
            } else {
                const int halfTurn = n / 2;
                if ((first < c.first && c.first - first < halfTurn) || (first > c.first && first - c.first > halfTurn))
                    c.first = first;
                if ((last > c.last && last - c.last < halfTurn) || (last < c.last && c.last - last > halfTurn))
                    c.last = last;
            }
            return true;
        }
    }
    OneDimentionClusterInfo info;
    info.peak = p;
    info.first = first;
    info.last = last;
    info.total = 0;
    clusters.push_back(info);
    return true;
}

void ClusterHistogram(std::vector<int>& hist, std::vector<OneDimentionClusterInfo>& clusters, bool circular,
                      int mergeDistance, int minPeakCount)
{
    const int n = static_cast<int>(hist.size());
    const int minPeak = std::max(1, minPeakCount);
    while (FindNextPeak(hist.data(), clusters, n, circular, mergeDistance, minPeak)) {
    }
    for (auto& c : clusters) {
        int total = 0;
        if (c.first <= c.last) {
            for (int b = c.first; b <= c.last; ++b)
                total += hist[b];
        } else {
            for (int b = c.first; b < n; ++b)
                total += hist[b];
            for (int b = 0; b <= c.last; ++b)
                total += hist[b];
        }
        c.total += total;
    }
}

}  // namespace

void VTStatisticalIndicator::OneDClusterForLoop(std::vector<int>& values, std::vector<OneDimentionClusterInfo>& clusters,
                                                int period, int mergeDistance, int minPeakCount)
{
    if (period <= 0)
        return;
    std::vector<int> hist(static_cast<size_t>(period), 0);
    for (int v : values)
        if (v >= 0 && v < period)
            ++hist[static_cast<size_t>(v)];
    ClusterHistogram(hist, clusters, true, mergeDistance, minPeakCount);
}

void VTStatisticalIndicator::OneDCluster(std::vector<int>& values, std::vector<OneDimentionClusterInfo>& clusters,
                                         int mergeDistance, int minPeakCount)
{
    if (values.empty())
        return;
    const int largest = *std::max_element(values.begin(), values.end());
    if (largest < 0)
        return;
    std::vector<int> hist(static_cast<size_t>(largest) + 1, 0);
    for (int v : values)
        if (v >= 0)
            ++hist[static_cast<size_t>(v)];
    ClusterHistogram(hist, clusters, false, mergeDistance, minPeakCount);
}

namespace {

struct LoopWindow {
    int lo;
    int hi;
    bool Agrees(int x) const
    {
        if (lo < hi)
            return lo <= x && x <= hi;
        if (hi < lo)
            return x >= lo || x <= hi;
        return true;
    }
    bool Wraps() const { return hi < lo; }
};

struct MedianCandidate {
    int index = 0;
    int count = 0;
    int left = -1;
    int right = -1;
    LoopWindow window{0, 0};
};

MedianCandidate TryCandidate(const std::vector<int>& v, int k, int period, int tolerance)
{
    const int n = static_cast<int>(v.size());
    MedianCandidate c;
    c.index = k;
    int lo = v[k] - tolerance;
    if (lo < 0)
        lo += period;
    int hi = v[k] + tolerance;
    if (hi >= period)
        hi -= period;
    c.window = LoopWindow{lo, hi};
    c.count = 1;
    int i = (k - 1 + n) % n;
    while (i != k && c.window.Agrees(v[i])) {
        ++c.count;
        i = (i - 1 + n) % n;
    }
    if (i == k) {
        c.left = -1;
        c.right = -1;
        return c;
    }
    c.left = (i + 1) % n;
    i = (k + 1) % n;
    while (i != k && c.window.Agrees(v[i])) {
        ++c.count;
        i = (i + 1) % n;
    }
    c.right = i == k ? -1 : (i - 1 + n) % n;
    return c;
}

}  // namespace

int VTStatisticalIndicator::CalcMedianOfLoopVec(std::vector<int>& values, int period, int tolerance)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = static_cast<int>(values.size());
    MedianCandidate first = TryCandidate(values, n / 2, period, tolerance);
    MedianCandidate second;
    second.count = 0;
    if (!(first.count > 0.7 * n))
        second = TryCandidate(values, 0, period, tolerance);
    const MedianCandidate& chosen = first.count > second.count ? first : second;
    const int halfPeriod = period / 2;
    if (chosen.left == -1 || chosen.right == -1) {
        if (chosen.window.Wraps()) {
            for (int& x : values)
                if (x > halfPeriod)
                    x -= period;
            std::sort(values.begin(), values.end());
            int v = values[static_cast<size_t>(chosen.index)];
            if (v < 0)
                v += period;
            return v;
        }
        return values[static_cast<size_t>(chosen.index)];
    }
    if (chosen.right < chosen.left) {
        std::vector<int> run;
        for (int i = chosen.left;; i = (i + 1) % n) {
            const int x = values[static_cast<size_t>(i)];
            run.push_back(x > halfPeriod ? x - period : x);
            if (i == chosen.right)
                break;
        }
        std::sort(run.begin(), run.end());
        int v = run[run.size() / 2];
        if (v < 0)
            v += period;
        return v;
    }
    return values[static_cast<size_t>((chosen.left + chosen.right) / 2)];
}

}  // namespace veltrosan
