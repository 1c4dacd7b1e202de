// Clustering of a distribution around its strongest peaks.
#include <algorithm>
#include <cstdlib>

#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

int Wrap(int i, int count)
{
    return ((i % count) + count) % count;
}

bool InCluster(int left, int right, int b)
{
    return left <= right ? (b >= left && b <= right) : (b >= left || b <= right);
}

}  // namespace

bool VTStatisticalIndicator::DistributionIterationNearByPeak(int* values, std::vector<int>* bounds,
                                                             std::vector<std::pair<int, int>>& clusterPeaks,
                                                             int& gathered, int& remaining, float mean, int count,
                                                             bool circular)
{
    std::vector<int>& lefts = bounds[0];
    std::vector<int>& rights = bounds[1];
    const int clusters = static_cast<int>(lefts.size());
    auto clusterOf = [&](int b) {
        for (int i = 0; i < clusters; ++i)
            if (InCluster(lefts[static_cast<size_t>(i)], rights[static_cast<size_t>(i)], b))
                return i;
        return -1;
    };
    int p = -1;
    for (int b = 0; b < count; ++b)
        if (clusterOf(b) < 0 && (p < 0 || values[b] > values[p]))
            p = b;
    if (p < 0 || values[p] <= 0)
        return false;
    const int a = values[p];

    auto distance = [&](int b) {
        const int d = std::abs(b - p);
        return circular ? std::min(d, count - d) : d;
    };
    int adjacent = -1;
    for (int i = 0; i < clusters && adjacent < 0; ++i)
        if (distance(lefts[static_cast<size_t>(i)]) < 2 || distance(rights[static_cast<size_t>(i)]) < 2)
            adjacent = i;

    const float threshold = (mean + a) / 2.0f;
    long long stepSum = a;
    int counted = 1;
    std::vector<bool> marked(static_cast<size_t>(clusters), false);
    int walkBounds[2] = {p, p};
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? -1 : 1;
        int cur = p;
        int bound = dir < 0 ? 0 : count - 1;
        for (int steps = 0; steps < count; ++steps) {
            int nb = cur + dir;
            if (circular)
                nb = Wrap(nb, count);
            if (nb < 0 || nb >= count || nb == p)
                break;
            const int c = clusterOf(nb);
            if (c >= 0) {
                // Jump over a cluster met on the way and merge it.
                cur = dir < 0 ? lefts[static_cast<size_t>(c)] : rights[static_cast<size_t>(c)];
                if (adjacent < 0)
                    adjacent = c;
                else if (c != adjacent)
                    marked[static_cast<size_t>(c)] = true;
                continue;
            }
            if (values[nb] < threshold) {
                bound = cur;
                break;
            }
            stepSum += values[nb];
            ++counted;
            cur = nb;
        }
        walkBounds[side] = bound;
    }
    if (adjacent < 0) {
        lefts.push_back(walkBounds[0]);
        rights.push_back(walkBounds[1]);
        clusterPeaks.emplace_back(p, static_cast<int>(stepSum));
    } else {
        lefts[static_cast<size_t>(adjacent)] = walkBounds[0];
        rights[static_cast<size_t>(adjacent)] = walkBounds[1];
        clusterPeaks[static_cast<size_t>(adjacent)].second += static_cast<int>(stepSum);
    }
    gathered += static_cast<int>(stepSum);
    remaining -= counted;
    for (int i = clusters - 1; i >= 0; --i) {
        if (!marked[static_cast<size_t>(i)])
            continue;
        lefts.erase(lefts.begin() + i);
        rights.erase(rights.begin() + i);
        clusterPeaks.erase(clusterPeaks.begin() + i);
    }
    return true;
}

int VTStatisticalIndicator::ClusterDistribution(int* values, std::vector<int>* bounds,
                                                std::vector<std::pair<int, int>>& clusterPeaks, int count,
                                                int maxClusters, int level, bool circular)
{
    bounds[0].clear();
    bounds[1].clear();
    clusterPeaks.clear();
    if (!values || count <= 0)
        return 0;
    long long totalSum = 0;
    int m = 0;
    for (int i = 0; i < count; ++i) {
        totalSum += values[i];
        m = std::max(m, values[i]);
    }
    const int total = static_cast<int>(totalSum);
    if (total <= 0)
        return total;
    auto binsAbove = [&](int limit) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (values[i] > limit)
                ++n;
        return n;
    };
    const int n = binsAbove(m / 64);
    int remaining = n;
    int gathered = 0;
    int step = std::max(2, static_cast<int>(n / 20.0 + 0.5));
    do {
        if (remaining <= 0)
            break;
        const float mean = static_cast<float>(total - gathered) / remaining;
        if (!DistributionIterationNearByPeak(values, bounds, clusterPeaks, gathered, remaining, mean, count, circular))
            break;
    } while (gathered <= 0.55 * total);

    std::vector<int>& lefts = bounds[0];
    std::vector<int>& rights = bounds[1];
    for (size_t i = 0; i < clusterPeaks.size(); ++i) {
        const int peakValue = values[clusterPeaks[i].first];
        if (i > 0)
            step = std::max(2, static_cast<int>(binsAbove(peakValue / 64) / 20.0 + 0.5));
        clusterPeaks[i].second += ExtendMainPeaks(values, lefts[i], rights[i], step,
                                                  static_cast<float>(peakValue / 32), count, level, circular);
    }

    // Merge overlapping clusters, starting over after every merge.
    auto sumRange = [&](int l, int r) {
        long long s = 0;
        for (int b = l; b != r; b = circular ? Wrap(b + 1, count) : b + 1) {
            if (b < 0 || b >= count)
                break;
            s += values[b];
        }
        return static_cast<int>(s);
    };
    std::vector<bool> dead(clusterPeaks.size(), false);
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < clusterPeaks.size() && !merged; ++i) {
            if (dead[i])
                continue;
            for (size_t j = i + 1; j < clusterPeaks.size() && !merged; ++j) {
                if (dead[j])
                    continue;
                const bool overlaps = circular ? (InCluster(lefts[i], rights[i], lefts[j]) ||
                                                  InCluster(lefts[i], rights[i], rights[j]))
                                               : ((lefts[j] >= lefts[i] && lefts[j] <= rights[i]) ||
                                                  (rights[j] >= lefts[i] && rights[j] <= rights[i]));
                if (!overlaps)
                    continue;
                if (circular) {
                    const int ri = rights[i] < lefts[i] ? rights[i] + count : rights[i];
                    const int rj = rights[j] < lefts[j] ? rights[j] + count : rights[j];
                    lefts[i] = std::min(lefts[i], lefts[j]);
                    rights[i] = std::max(ri, rj) % count;
                } else {
                    lefts[i] = std::min(lefts[i], lefts[j]);
                    rights[i] = std::max(rights[i], rights[j]);
                }
                if (values[clusterPeaks[j].first] > values[clusterPeaks[i].first])
                    clusterPeaks[i].first = clusterPeaks[j].first;
                clusterPeaks[i].second = sumRange(lefts[i], rights[i]);
                dead[j] = true;
                merged = true;
            }
        }
    }
    for (int i = static_cast<int>(clusterPeaks.size()) - 1; i >= 0; --i) {
        if (!dead[static_cast<size_t>(i)])
            continue;
        lefts.erase(lefts.begin() + i);
        rights.erase(rights.begin() + i);
        clusterPeaks.erase(clusterPeaks.begin() + i);
    }

    while (maxClusters >= 0 && static_cast<int>(clusterPeaks.size()) > maxClusters) {
        std::vector<std::pair<int, int>> byPeak;
        for (size_t i = 0; i < clusterPeaks.size(); ++i)
            byPeak.emplace_back(static_cast<int>(i), values[clusterPeaks[i].first]);
        std::sort(byPeak.begin(), byPeak.end(), paircompTwoIntTmp1);
        const int weakest = byPeak.front().first;
        lefts.erase(lefts.begin() + weakest);
        rights.erase(rights.begin() + weakest);
        clusterPeaks.erase(clusterPeaks.begin() + weakest);
    }
    return total;
}

int VTStatisticalIndicator::ClusterDistribution(int* values, std::vector<std::vector<int>>& clusters, int count,
                                                int maxClusters, int level, bool circular)
{
    std::vector<int> bounds[2];
    std::vector<std::pair<int, int>> clusterPeaks;
    const int total = ClusterDistribution(values, bounds, clusterPeaks, count, maxClusters, level, circular);
    clusters.clear();
    for (size_t i = 0; i < clusterPeaks.size(); ++i)
        clusters.push_back({clusterPeaks[i].first, bounds[0][i], bounds[1][i], clusterPeaks[i].second});
    return total;
}

bool FindMaxPeak(int* values, std::vector<std::vector<int>>& clusters, int count)
{
    if (!values || count <= 0)
        return false;
    auto covered = [&](int b) {
        for (const auto& c : clusters)
            if (c.size() >= 3 && b >= c[1] && b <= c[2])
                return true;
        return false;
    };
    int peak = -1;
    for (int b = 0; b < count; ++b)
        if (!covered(b) && (peak < 0 || values[b] >= values[peak]))
            peak = b;
    if (peak < 0 || values[peak] <= 0)
        return false;
    const int a = values[peak];
    int rightLimit = count - 1;
    int leftLimit = 0;
    for (const auto& c : clusters) {
        if (c.size() < 3)
            continue;
        if (c[1] > peak)
            rightLimit = std::min(rightLimit, c[1]);
        if (c[2] < peak)
            leftLimit = std::max(leftLimit, c[2]);
    }
    int right = peak;
    while (right < rightLimit &&
           ((values[right + 1] >= 1 && values[right + 1] <= values[right]) || values[right] > (a >> 1)))
        ++right;
    int left = peak;
    while (left > leftLimit &&
           ((values[left - 1] >= 1 && values[left - 1] <= values[left]) || values[left] > (a >> 1)))
        --left;
    long long sum = 0;
    for (int b = left; b <= right; ++b)
        sum += values[b];
    clusters.push_back({peak, left, right, static_cast<int>(sum)});
    return true;
}

}  // namespace veltrosan
