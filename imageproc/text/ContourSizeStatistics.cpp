/*
 * Estimates the usual width and height of a set of contours from histograms of their bounding
 * boxes. CountAllContour fills one histogram per dimension, StatisticPeakValues turns each into
 * candidate sizes, and BestBandShare picks the candidate whose surrounding band covers the most
 * contours. The two shares are then compared to tell whether width, height or both are uniform
 * enough.
 */
#include "falvex/ContourSizeStatistics.h"

#include <algorithm>

#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

// The most common raw value inside the window of the highest smoothed sum:
// a box window's maximum drifts towards a smaller neighbouring cluster (a
// spike of 115 at 21 beside 4 at 25 sums highest at 23) and along the
// plateau of a lone spike, while the size that is meant is the spike.
int RawPeakInWindow(const int* src, int n, int centre, int radius)
{
    // Keeps the window within half the array: n = 7 and radius 5 give 3.
    const int r = radius <= 0 || n <= 2 ? 0 : std::min(radius, (n - 1) / 2);
    int best = centre;
    for (int j = std::max(0, centre - r); j <= std::min(n - 1, centre + r); ++j)
        if (src[j] > src[best])
            best = j;
    return best;
}

}  // namespace

// peak keeps the caller's value when no smoothed value is above 0.
void StatisticPeakValue(int* src, int* dst, int n, int& peak, int radius)
{
    VTStatisticalIndicator::EnhanceArray<int>(src, dst, n, radius, false);
    int best = 0, first = -1;
    for (int i = 0; i < n; ++i) {
        if (dst[i] > best) {
            best = dst[i];
            first = i;
        }
    }
    if (first >= 0)
        peak = RawPeakInWindow(src, n, first, radius);
}

// Appends to peaks without emptying it. Each run above 80 % of the top gives at most one peak:
// with a top of 10, values from 9 up belong to a run.
void StatisticPeakValues(int* src, int* dst, int n, std::vector<int>& peaks, int radius)
{
    VTStatisticalIndicator::EnhanceArray<int>(src, dst, n, radius, false);
    int top = 0;
    for (int i = 0; i < n; ++i)
        top = std::max(top, dst[i]);
    const int threshold = static_cast<int>(top * 0.8);
    int runPeak = -1;
    // The step past the end closes a run that reaches the last bin.
    for (int i = 0; i <= n; ++i) {
        if (i < n && dst[i] > threshold) {
            if (runPeak < 0 || dst[i] > dst[runPeak])
                runPeak = i;
            continue;
        }
        if (runPeak >= 0)
            runPeak = RawPeakInWindow(src, n, runPeak, radius);
        // A peak in bin 0 is dropped, so 0 never becomes a candidate size.
        if (runPeak > 0)
            peaks.push_back(runPeak);
        runPeak = -1;
    }
}

namespace {

// The first peak whose +-35 % band holds the largest share of all contours.
float BestBandShare(const std::vector<int>& hist, const std::vector<int>& peaks, int m, size_t total, int& out)
{
    float best = 0.0f;
    for (int p : peaks) {
        // hist has m + 1 entries, so m is the last valid index. For p = 20 the band runs from 13
        // to 27.
        const int lo = p * 0.65 < m ? static_cast<int>(p * 0.65) : m;
        const int hi = p * 1.35 + 0.5 < m ? static_cast<int>(p * 1.35 + 0.5) : m;
        int sum = 0;
        for (int k = lo; k <= hi; ++k)
            sum += hist[static_cast<size_t>(k)];
        // Boxes above maxSize are not in the histogram but count in total, so they lower the
        // share.
        const float share = static_cast<float>(sum) / static_cast<float>(total);
        if (share > best) {
            best = share;
            out = p;
        }
    }
    return best;
}

}  // namespace

int CountAllContour(std::vector<ContourInfo>& records, std::vector<int> ids, int& widthPeak, int& heightPeak,
                    int maxSize, int radius, bool classify, bool preferBoth)
{
    const size_t bins = static_cast<size_t>(std::max(0, maxSize)) + 1;
    std::vector<int> widths(bins, 0), heights(bins, 0), smoothed(bins, 0);
    for (int id : ids) {
        const VTRect_<int>& box = records[static_cast<size_t>(id)].boundBox;
        if (box.width >= 0 && box.width <= maxSize && box.height >= 0 && box.height <= maxSize) {
            ++widths[static_cast<size_t>(box.width)];
            ++heights[static_cast<size_t>(box.height)];
        }
    }
    std::vector<int> widthPeaks, heightPeaks;
    StatisticPeakValues(widths.data(), smoothed.data(), static_cast<int>(bins), widthPeaks, radius);
    StatisticPeakValues(heights.data(), smoothed.data(), static_cast<int>(bins), heightPeaks, radius);
    float fw = 0.0f, fh = 0.0f;
    if (!ids.empty()) {
        fw = BestBandShare(widths, widthPeaks, maxSize, ids.size(), widthPeak);
        fh = BestBandShare(heights, heightPeaks, maxSize, ids.size(), heightPeak);
    }
    if (!classify)
        return 0;
    // The result is 1 for width, 2 for height, 3 for both and 0 for neither. Shares of 0.75 and
    // 0.5 give 1, while 0.64 and 0.58 lie within 0.1 and give 3.
    const double w = fw, h = fh;
    if (w > 0.6 && h < 0.6)
        return w - h > 0.1 ? 1 : 3;
    if (w < 0.6 && h > 0.6)
        return h - w > 0.1 ? 2 : 3;
    if (w > 0.6 && h > 0.6) {
        if (preferBoth)
            return 3;
        if (w - h > 0.15)
            return 1;
        return h - w > 0.15 ? 2 : 3;
    }
    return fw > 0.5f && fh > 0.5f ? 3 : 0;
}

}  // namespace veltrosan
