/*
 * Derives typical character heights and the tolerances for comparing them. Rectangle heights are
 * counted in a histogram, smoothed and searched for peaks to find the dominant height, while a
 * separate routine averages the heights of one type and trims outliers until the rest agree. Both
 * scale their tolerance with the height itself through the two estimate functions.
 */
#include "falvex/CharRectHeightStatistics.h"

#include <algorithm>
#include <cmath>

#include "falvex/ContourSizeStatistics.h"

namespace veltrosan {

void SeekPeakValue(int* values, int n, std::vector<std::pair<int, int>>& peaks)
{
    if (n < 2)
        return;
    peaks.clear();
    // A plateau counts once, at its left end: 1, 3, 3, 1 gives index 1. Index 0 has no left
    // neighbour and is never a peak.
    for (int i = 1; i <= n - 2; ++i)
        if (values[i] > values[i - 1] && values[i] >= values[i + 1])
            peaks.emplace_back(i, values[i]);
    if (values[n - 1] > values[n - 2])
        peaks.emplace_back(n - 1, values[n - 1]);
}

int StatisticPeakHeightOfRects(std::vector<VTRect_<int>*>& rects, std::vector<std::pair<int, int>>& peaks)
{
    if (rects.empty())
        return -1;
    int maxH = 0;
    for (const VTRect_<int>* r : rects)
        maxH = std::max(maxH, r->height);
    std::vector<int> raw(static_cast<size_t>(maxH) + 1, 0), smoothed(raw.size(), 0);
    for (const VTRect_<int>* r : rects)
        if (r->height >= 0)
            ++raw[static_cast<size_t>(r->height)];
    int unused = 0;
    StatisticPeakValue(raw.data(), smoothed.data(), static_cast<int>(raw.size()), unused, 1);
    SeekPeakValue(smoothed.data(), static_cast<int>(smoothed.size()), peaks);
    if (peaks.empty())
        return -1;
    int first = peaks.front().first;
    const int tol = static_cast<int>(EstimateHeightDelta(first));
    int best = 0, result = -1;
    // The strongest peak wins. Equal peaks at 12 and 14 keep 12, since the tolerance for 12 is 2,
    // but equal peaks at 12 and 30 give -1 unless a stronger one follows.
    for (const auto& p : peaks) {
        if (p.second > best) {
            best = p.second;
            result = p.first;
        } else if (p.second == best && std::abs(p.first - result) > tol) {
            result = -1;  // two equally strong, distinct heights
        }
    }
    return result;
}

float EstimateHeightDelta(int& h)
{
    if (h < 0)
        return 0;
    if (h <= 7)
        return 1;
    if (h <= 15)
        return 2;
    if (h <= 49)
        return 0.2f * h;
    // The floor of 10 applies up to a height of 66 and keeps the tolerance from dropping just
    // above 49.
    return std::max(0.15f * h, 10.0f);
}

float EstimateHeightGap(int& h)
{
    if (h < 0)
        return 0;
    if (h <= 49)
        return 0.3f * h;
    if (h <= 99)
        return 0.2f * h;
    return 0.16f * h;
}

bool IsAroundHalf(int a, int b, float x)
{
    const float q = static_cast<float>(a) / static_cast<float>(b);
    return std::abs(static_cast<double>(q) - 0.5) < x;
}

int CalcAverageHeightOfCurType(std::vector<VTCharRectInfoStruct>& infos, std::vector<int>& ids,
                               std::vector<int>& rejected)
{
    int avg = 0;
    while (!ids.empty()) {
        long long sum = 0;
        int hi = INT_MIN, lo = INT_MAX;
        for (int id : ids) {
            const int h = infos[static_cast<size_t>(id)].rect->height;
            sum += h;
            hi = std::max(hi, h);
            lo = std::min(lo, h);
        }
        if (sum > 0)
            avg = static_cast<int>(sum / static_cast<long long>(ids.size()));
        const int gap = static_cast<int>(EstimateHeightGap(avg));
        if (gap > hi - lo)
            break;  // the heights agree
        // Heights 20, 21, 22 and 40 average 25, with a gap of 7 and a spread of 20, so c is 13.
        // The average lies below the midpoint 30, so heights under 33 stay and 40 is rejected. The
        // next round averages 21 and stops, as its gap of 6 exceeds the spread of 2.
        const int c = std::max(gap, static_cast<int>(0.65 * (hi - lo)));
        const bool upper = avg > 0.5 * hi + 0.5 * lo;
        std::vector<int> kept;
        for (int id : ids) {
            const int h = infos[static_cast<size_t>(id)].rect->height;
            if (upper ? h > hi - c : h < lo + c)
                kept.push_back(id);
            else
                rejected.push_back(id);
        }
        ids.swap(kept);
    }
    return avg;
}

}  // namespace veltrosan
