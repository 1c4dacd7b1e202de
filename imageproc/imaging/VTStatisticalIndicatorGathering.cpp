// How well the pixels of a distribution gather around its peaks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "falvex/VTSortCompare.h"
#include "falvex/VTStatisticalIndicator.h"

namespace veltrosan {

namespace {

constexpr int kBins = 256;

// Gives up to 60 points for the share of pixels inside the runs and up to 40 for narrow runs: 800
// of 1000 pixels with 20 excess bins over a width of 100 score 48 + 32 = 80.
int GatheringScore(double gathered, double excess, double total, double width)
{
    if (total <= 0.0 || width <= 0.0)
        return 0;
    // Overlapping runs on a loop can gather more than the total, and wide
    // runs can exceed the width: keep the score within its 0..100 scale.
    const double score = 100.0 * (0.6 * gathered / total + 0.4 * (1.0 - excess / width));
    return static_cast<int>(std::max(0.0, std::min(100.0, score)) + 0.5);
}

// Folds the peaks within [left, right] into peaks[j], or drops peaks[j] when
// a stronger one lies there.
void CombinePeaks(const int* hist, const std::vector<int>& peaks, std::vector<bool>& removed, int j, int left,
                  int right)
{
    const int v = hist[peaks[static_cast<size_t>(j)]];
    const int n = static_cast<int>(peaks.size());
    // Peaks must be in ascending bin order, because each walk stops at the first one outside the
    // run. A peak of equal height is folded into j.
    for (int k = j + 1; k < n; ++k) {
        if (removed[static_cast<size_t>(k)])
            continue;
        if (peaks[static_cast<size_t>(k)] > right)
            break;
        if (hist[peaks[static_cast<size_t>(k)]] > v) {
            removed[static_cast<size_t>(j)] = true;
            return;
        }
        removed[static_cast<size_t>(k)] = true;
    }
    for (int k = j - 1; k >= 0; --k) {
        if (removed[static_cast<size_t>(k)])
            continue;
        if (peaks[static_cast<size_t>(k)] < left)
            break;
        if (hist[peaks[static_cast<size_t>(k)]] > v) {
            removed[static_cast<size_t>(j)] = true;
            return;
        }
        removed[static_cast<size_t>(k)] = true;
    }
}

}  // namespace

// Walks outward from the first and last peak until the next bin is at or below threshold, and
// returns the bins between, ends included. Gaps between peaks are not examined. left and right are
// written only where such a bin is met, so callers preset them to the ends of the range.
int CalcPixelValueDistributionWidth(const std::vector<int>& peaks, const int* hist, int& left, int& right,
                                    int threshold, bool circular)
{
    if (peaks.empty() || peaks.front() < 0)
        return 0;
    bool fullTurn = false;
    int b = peaks.front();
    for (int steps = 0;; ++steps) {
        int nb = b - 1;
        if (nb < 0) {
            if (!circular)
                break;
            nb += kBins;
        }
        if (hist[nb] <= threshold) {
            left = b;
            break;
        }
        b = nb;
        // On a loop with every bin above threshold no stop would come; the step count ends the
        // walk, and the width is all 256 bins.
        if (steps >= kBins) {
            fullTurn = true;
            break;
        }
    }
    b = peaks.back();
    for (int steps = 0; !fullTurn; ++steps) {
        int nb = b + 1;
        if (nb >= kBins) {
            if (!circular)
                break;
            nb -= kBins;
        }
        if (hist[nb] <= threshold) {
            right = b;
            break;
        }
        b = nb;
        if (steps >= kBins) {
            fullTurn = true;
            break;
        }
    }
    if (fullTurn)
        return kBins;
    // A run across the wrap has right below left: 250 and 5 give 5 + 257 - 250 = 12 bins.
    return right < left ? right + 257 - left : right - left + 1;
}

// Sums the unbroken run of bins of at least threshold around peak. A bound is written where the
// run ends at a lower bin and otherwise keeps the caller's value.
int VTStatisticalIndicator::CalcPeakGatherInfo(const int* hist, int& left, int& right, int peak, int threshold,
                                               bool circular)
{
    if (peak < 0 || peak >= kBins)
        return 0;
    int sum = 0;
    int taken = 0;
    int b = peak;
    int last = -1;
    // Upwards from the peak itself.
    for (;;) {
        if (hist[b] < threshold) {
            if (last >= 0)
                right = last;
            break;
        }
        sum += hist[b];
        last = b;
        ++taken;
        if (taken >= kBins)
            break;
        ++b;
        if (b >= kBins) {
            if (!circular)
                break;
            b = 0;
        }
    }
    // Downwards from the bin below; on a loop never over a bin already taken.
    b = peak - 1;
    last = -1;
    for (;;) {
        if (b < 0) {
            if (!circular)
                break;
            b = kBins - 1;
        }
        if (taken >= kBins)
            break;
        if (hist[b] < threshold) {
            if (last >= 0)
                left = last;
            break;
        }
        sum += hist[b];
        last = b;
        ++taken;
        --b;
    }
    if (last >= 0 && taken >= kBins)
        left = last;
    return sum;
}

// Takes the peaks from the tallest down, each against the mean of what earlier runs left over, and
// scores how well the surviving ones hold the pixels. A distribution reduced to one peak scores 0.
// summary takes four bytes: strongest peak, its share in percent, lower and upper peak.
int VTStatisticalIndicator::CalcGatheringScoreByGrayPixelValueDistribution(const int* hist, std::vector<int>* peaksOut,
                                                                           int maxPeaks, int minPeakValue,
                                                                           unsigned char* summary)
{
    std::vector<int> local;
    std::vector<int>& peakBins = peaksOut ? *peaksOut : local;
    if (summary) {
        // 255 and 0 mark that no pair was found. Bytes 0 and 1 stay unwritten on some exits, so
        // the caller presets them.
        summary[2] = 255;
        summary[3] = 0;
    }
    const int main = CalcPeaksIndexInPixelValueDistribution(peakBins, hist, minPeakValue);
    // Peaks spanning less than 30 bins count as one. main goes into the list even if it is
    // negative, and the RGB method tests for that.
    if (peakBins.size() < 2 || peakBins.back() - peakBins.front() < 30) {
        const bool single = peakBins.size() == 1;
        peakBins.assign(1, main);
        if (single && summary) {
            summary[0] = static_cast<unsigned char>(main);
            summary[1] = 100;
        }
        return 0;
    }
    int left = 0;
    int right = 255;
    const int width = CalcPixelValueDistributionWidth(peakBins, hist, left, right, hist[main] >> 6, false);
    long long totalSum = 0;
    for (int b = left; b <= right; ++b)
        totalSum += hist[b];
    const int total = static_cast<int>(totalSum);
    if (width <= 0 || total <= 0)
        return 0;
    // With 10000 pixels over 100 bins the first threshold is 100. Once a run takes 7000 of them
    // over 20 bins, the next peak is judged against 3000 / 80 = 37.
    int mean = total / width;
    int remainingSum = total;
    int remainingWidth = width;
    int gathered = 0;
    int excess = 0;

    std::vector<int> order(peakBins.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves peakBins in bin order, which CombinePeaks needs, and keeps removed
    // matched to it.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return hist[peakBins[a]] > hist[peakBins[b]]; });
    std::vector<bool> removed(peakBins.size(), false);
    for (size_t o = 0; o < order.size(); ++o) {
        const int j = order[o];
        if (removed[static_cast<size_t>(j)])
            continue;
        const int bin = peakBins[static_cast<size_t>(j)];
        // A run that reaches an end of the range keeps these end bins.
        int l = 0;
        int r = 255;
        const int g = CalcPeakGatherInfo(hist, l, r, bin, mean, false);
        CombinePeaks(hist, peakBins, removed, j, l, r);
        if (removed[static_cast<size_t>(j)])
            continue;
        // A run needs 1/24 of the pixels: of 2400, one of 99 is dropped. Peaks it absorbed are not
        // restored, and its pixels stay in the remainder.
        if (24LL * g < total) {
            removed[static_cast<size_t>(j)] = true;
            continue;
        }
        if (o == 0 && summary) {
            summary[0] = static_cast<unsigned char>(bin);
            summary[1] = static_cast<unsigned char>(100.0 * g / remainingSum + 0.5);
        }
        gathered += g;
        // w is one less than the bin count, so runs of up to 12 bins cost nothing and one from 100
        // to 120 adds 9.
        const int w = r - l;
        excess += std::max(w, 11) - 11;
        remainingSum -= g;
        remainingWidth -= w + 1;
        if (remainingWidth <= 0) {
            peakBins.assign(1, main);
            if (summary) {
                summary[0] = static_cast<unsigned char>(main);
                summary[1] = 100;
            }
            return 0;
        }
        mean = remainingSum / remainingWidth;
    }
    std::vector<int> kept;
    for (size_t i = 0; i < peakBins.size(); ++i)
        if (!removed[i])
            kept.push_back(peakBins[i]);
    peakBins.swap(kept);
    if (peakBins.size() <= 1)
        return 0;

    std::vector<int> byCount = peakBins;
    std::sort(byCount.begin(), byCount.end(), [&](int a, int b) { return hist[a] > hist[b]; });
    // Past the second, a peak must exceed three quarters of the second's height: 900, 400, 310 and
    // 290 give a limit of 300, so 290 goes.
    if (byCount.size() > 2) {
        const int limit = static_cast<int>(0.75 * hist[byCount[1]] + 0.5);
        while (byCount.size() > 2 && hist[byCount.back()] <= limit)
            byCount.pop_back();
    }
    if (summary) {
        // Read while byCount is still in height order and before the cut to maxPeaks: the tallest
        // peak is paired with the lowest one kept.
        summary[2] = static_cast<unsigned char>(std::min(byCount.front(), byCount.back()));
        summary[3] = static_cast<unsigned char>(std::max(byCount.front(), byCount.back()));
    }
    if (static_cast<int>(byCount.size()) > maxPeaks && maxPeaks >= 0)
        byCount.resize(static_cast<size_t>(maxPeaks));
    std::sort(byCount.begin(), byCount.end());
    peakBins.swap(byCount);
    return GatheringScore(gathered, excess, total, width);
}

// Scores the three channels separately and returns the best score if their peaks lie at similar
// bins, a reduced one or 0 otherwise. bestScore is set even when the result is 0. hists needs at
// least 1536 counts, as the last channel starts at 1280.
int VTStatisticalIndicator::CalcGatheringScoreByRGBPixelValueDistribution(const int* hists, char& bestScore,
                                                                          int minPeakValue, unsigned char* summary)
{
    static const int kOffsets[3] = {256, 768, 1280};
    std::vector<int> channelPeaks[3];
    unsigned char channelSummary[3][4] = {};
    int scores[3];
    for (int c = 0; c < 3; ++c)
        scores[c] = CalcGatheringScoreByGrayPixelValueDistribution(hists + kOffsets[c], &channelPeaks[c], 3,
                                                                   minPeakValue, channelSummary[c]);
    if (summary) {
        const double mean = (channelSummary[0][0] + channelSummary[1][0] + channelSummary[2][0]) / 3.0;
        double deviation = 0.0;
        for (auto& s : channelSummary)
            deviation += std::fabs(s[0] - mean);
        // Main peaks at 100, 110 and 120 deviate by 6.7 on average and merge to 110. If they
        // scatter by 20 or more, bytes 0 and 1 keep the caller's values.
        if (deviation / 3.0 < 20.0) {
            summary[0] = static_cast<unsigned char>(mean);
            summary[1] = static_cast<unsigned char>((channelSummary[0][1] + channelSummary[1][1] +
                                                     channelSummary[2][1]) / 3);
        }
        summary[2] = 255;
        summary[3] = 0;
    }
    bestScore = static_cast<char>(std::max(scores[0], std::max(scores[1], scores[2])));

    int singles = 0;
    bool allMany = true;
    for (auto& p : channelPeaks) {
        if (p.empty() || p.front() < 0)
            return 0;
        if (p.size() == 1)
            ++singles;
        if (p.size() < 2)
            allMany = false;
    }
    auto meanOf = [&](auto pick) {
        return (pick(channelPeaks[0]) + pick(channelPeaks[1]) + pick(channelPeaks[2])) / 3.0;
    };
    if (allMany) {
        if (!(channelPeaks[0].size() == channelPeaks[1].size() && channelPeaks[1].size() == channelPeaks[2].size()))
            for (auto& p : channelPeaks)
                if (p.size() == 3)
                    p.erase(p.begin() + 1);
        const size_t count = std::min(channelPeaks[0].size(), std::min(channelPeaks[1].size(), channelPeaks[2].size()));
        double worst = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double m = (channelPeaks[0][i] + channelPeaks[1][i] + channelPeaks[2][i]) / 3.0;
            double d = 0.0;
            for (auto& p : channelPeaks)
                d += std::fabs(p[i] - m);
            worst = std::max(worst, d / 3.0);
        }
        if (worst > 20.0)
            return 0;
        if (summary) {
            summary[2] = static_cast<unsigned char>(meanOf([](const std::vector<int>& p) { return p.front(); }));
            summary[3] = static_cast<unsigned char>(meanOf([](const std::vector<int>& p) { return p.back(); }));
        }
        int result = bestScore;
        // From 10 to 20 the score falls to half: at 15 the factor is 0.75, and 80 becomes 60.
        if (worst > 10.0)
            result = static_cast<int>((1.0 - (worst - 10.0) / 20.0) * bestScore);
        return result;
    }
    // One single-peaked channel is accepted if each channel ends in a peak above 245 and has a
    // main share of at least 55 percent. summary[2] then stays 255.
    if (singles == 1) {
        bool ok = true;
        for (int c = 0; c < 3; ++c)
            ok = ok && channelPeaks[c].back() > 245 && channelSummary[c][1] > 54;
        if (ok) {
            if (summary)
                summary[3] = static_cast<unsigned char>(meanOf([](const std::vector<int>& p) { return p.back(); }));
            return bestScore;
        }
    }
    return 0;
}

// Scores hue bins, which close into a loop, by the runs around the main and a second peak.
// secondPeak stays -1 if none qualifies; otherwise both come back in bin order, not by strength.
char VTStatisticalIndicator::CalcGatheringScoreByHueDistribution(const int* hist, int& mainPeak, int& secondPeak,
                                                                 int minValue)
{
    secondPeak = -1;
    std::vector<int> peakBins;
    mainPeak = CalcPeaksIndexInPixelValueDistributionUnderCircleIndex(peakBins, hist, 255, minValue);
    if (mainPeak < 0)
        return 0;
    for (int b : peakBins) {
        const int d = std::abs(b - mainPeak);
        // Index distances above 247 are short ones across the wrap: bins 2 and 253 differ by 251
        // but lie 5 steps apart.
        if (d >= 10 && d <= 247 && (secondPeak < 0 || hist[b] > hist[secondPeak]))
            secondPeak = b;
    }
    if (secondPeak >= 0 && hist[secondPeak] < hist[mainPeak] / 32)
        secondPeak = -1;
    int left = 0;
    int right = 255;
    const int width = CalcPixelValueDistributionWidth(peakBins, hist, left, right, hist[mainPeak] / 128, true);
    long long totalSum = 0;
    for (int b = 0; b < kBins; ++b)
        totalSum += hist[b];
    const int total = static_cast<int>(totalSum);
    auto runLength = [](int l, int r) { return r < l ? r + 257 - l : r - l + 1; };

    // The floor of 30 bins keeps a narrow distribution from raising the threshold: 6000 pixels
    // over 20 bins give 200, not 300.
    const int t1 = std::max(3, total / std::max(30, width));
    // Preset to the peak, as CalcPeakGatherInfo leaves the lower bound alone when no bin below the
    // peak joins the run.
    int l1 = mainPeak;
    int r1 = mainPeak;
    const int g1 = CalcPeakGatherInfo(hist, l1, r1, mainPeak, t1, true);
    const int w1 = runLength(l1, r1);
    if (secondPeak < 0)
        return static_cast<char>(GatheringScore(g1, std::max(w1, 12) - 12, total, width));

    // width - w1 can be 0 or less; the floor of 30 keeps the division valid.
    const int t2 = std::max(3, (total - g1) / std::max(30, width - w1));
    int l2 = secondPeak;
    int r2 = secondPeak;
    const int g2 = CalcPeakGatherInfo(hist, l2, r2, secondPeak, t2, true);
    const int w2 = runLength(l2, r2);
    // Swapped after the runs are measured; the score adds both, so their order does not matter to
    // it.
    if (secondPeak < mainPeak)
        std::swap(mainPeak, secondPeak);
    return static_cast<char>(GatheringScore(g1 + g2, std::max(w1, 12) + std::max(w2, 12) - 24, total, width));
}

}  // namespace veltrosan
