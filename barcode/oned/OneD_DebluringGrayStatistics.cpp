#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "oned/OneD_Debluring.h"

// Counts checked against the grey levels of all segments sharing a count:
// large jumps in the sorted levels mark counts that are too small or large.
namespace veltrosan {
namespace kjq {

namespace {

using Levels = std::vector<std::pair<int, float>>;

bool ByValue(const std::pair<int, float>& a, const std::pair<int, float>& b)
{
    return a.second < b.second;
}

// Entry k + 1 minus entry k; the last gap is 0.
std::vector<float> Gaps(const Levels& list)
{
    std::vector<float> gaps(list.size(), 0.0f);
    for (size_t k = 0; k + 1 < list.size(); ++k)
        gaps[k] = list[k + 1].second - list[k].second;
    return gaps;
}

bool HasCount(const Bar& b, int count)
{
    return b.barSize == count || b.altBarSize == count;
}

void ClearMarks(Bar& b)
{
    b.sizeTooLarge = false;
    b.sizeTooSmall = false;
}

}  // namespace

float LevelAtQuantile(const Levels& sorted, float q, float empty)
{
    if (sorted.empty())
        return empty;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))].second;
}

int OneD_Debluring::GetBs12DiffPosGrayScore(const Levels& levels, int position, bool isBar, const float reference[2])
{
    const float a = reference[0];
    const float b = reference[1];
    if (a < 0.0f || b < 0.0f || a == b)
        return 0;
    const int at = isBar ? position : position + 1;
    if (at < 0 || at >= static_cast<int>(levels.size()))
        return 0;
    const float c = levels[static_cast<size_t>(at)].second;
    return std::clamp(static_cast<int>(100.0f / (a - b) * (c - b)), 0, 100);
}

int OneD_Debluring::SeekBs12DiffPosByGrayHist(bool isBar, const Levels& bigGaps, float largest, const Levels& levels,
                                              const std::vector<float>& /*levelGaps*/, int pass)
{
    float reference[2] = {-1.0f, -1.0f};
    const Levels& side = isBar ? barLevels : spaceLevels;
    if (!side.empty()) {
        const float lo = side.front().second;
        const float hi = side.back().second;
        reference[0] = isBar ? lo : hi;
        reference[1] = isBar ? lo + 0.5f * (hi - lo) : hi - 0.5f * (hi - lo);
    }
    Levels kept;
    if (pass == 2) {
        largest = 0.0f;
        for (const auto& gap : bigGaps)
            if (GetBs12DiffPosGrayScore(levels, gap.first, isBar, reference) > 4) {
                kept.push_back(gap);
                largest = std::max(largest, gap.second);
            }
    } else {
        kept = bigGaps;
    }
    const float n = static_cast<float>(levels.size());
    Levels candidates;
    for (const auto& gap : kept) {
        if (gap.second <= 0.7f * largest)
            continue;
        // The one-module side holds most of a code's elements.
        if (pass == 1 && (isBar ? gap.first + 1 <= 0.45f * n : n - 1 - gap.first <= 0.45f * n))
            continue;
        candidates.push_back(gap);
    }
    if (candidates.empty())
        return -1;
    if (candidates.size() == 1)
        return candidates.front().first;
    int best = -1;
    int bestScore = 0;
    for (const auto& gap : candidates) {
        const int at = isBar ? gap.first : gap.first + 1;
        int grey = 0;
        int widthScore = 0;
        if (at >= 0 && at < static_cast<int>(levels.size())) {
            grey = GetBs12DiffPosGrayScore(levels, gap.first, isBar, reference);
            widthScore = 100;
            const int index = levels[static_cast<size_t>(at)].first;
            const Bar& b = segments[static_cast<size_t>(index)];
            const double w = b.moduleSize > 0.0 ? (b.endPos - b.startPos + 1) / b.moduleSize : 0.0;
            if (w > 1.0)
                widthScore = static_cast<int>((2.0 - w) * 100.0);
        }
        const int score = static_cast<int>(0.45 * std::min(static_cast<int>(gap.second), 100) + 0.45 * grey +
                                           0.1 * widthScore);
        if (score > bestScore) {
            bestScore = score;
            best = gap.first;
        }
    }
    return best;
}

void OneD_Debluring::GetGradChangeLargePos(const std::vector<float>& levelGaps, const Levels& levels, float g,
                                           const std::vector<float>& sumGaps, const Levels& sums, float gs, int& lo,
                                           int& hi, const float cutLevels[2], int pass, bool isBar, bool similar)
{
    lo = hi = -1;
    const float steep = edgeSteepness / 100.0f;
    const float threshold = std::max({2.0f * g, (maxPeakLevel - minValleyLevel) * steep * steep * 0.078f, 5.0f});
    Levels big;
    int top = -1;
    float topValue = 0.0f;
    for (size_t k = 0; k < levelGaps.size(); ++k)
        if (levelGaps[k] > threshold) {
            big.emplace_back(static_cast<int>(k), levelGaps[k]);
            if (top < 0 || levelGaps[k] > topValue) {
                top = static_cast<int>(k);
                topValue = levelGaps[k];
            }
        }
    const int n = static_cast<int>(levels.size());
    if (pass == 1) {
        if (top < 0)
            return;
        const int o = SeekBs12DiffPosByGrayHist(isBar, big, topValue, levels, levelGaps, 1);
        if (o >= 0)
            (isBar ? hi : lo) = isBar ? o + 1 : o;
        return;
    }
    if (similar) {
        const int o = SeekBs12DiffPosByGrayHist(isBar, big, topValue, levels, levelGaps, 2);
        float reference = 0.0f;
        double wideSum = 0.0;
        int wideCount = 0;
        if (o >= 0) {
            if (isBar)
                lo = o;
            else
                hi = o + 1;
        }
        for (int k = 0; k < n; ++k) {
            const bool narrowSide = isBar ? k <= o : k > o;
            const float sum = segments[static_cast<size_t>(levels[static_cast<size_t>(k)].first)].levelSum;
            if (o >= 0 && narrowSide)
                reference = std::max(reference, sum);
            if (isBar ? k > o : k <= o) {
                wideSum += levels[static_cast<size_t>(k)].second;
                ++wideCount;
            }
        }
        float largestSumGap = 0.0f;
        for (float gap : sumGaps)
            largestSumGap = std::max(largestSumGap, gap);
        float sumThreshold = std::max(2.0f * gs, 0.7f * largestSumGap);
        const double wideMean = wideCount ? wideSum / wideCount : 0.0;
        if (wideMean > 0.0 && !segments.empty())
            sumThreshold = std::max(sumThreshold,
                                    static_cast<float>(wideMean * segments[0].moduleSize * gradHeightFactor));
        for (size_t k = 0; k < sumGaps.size() && k < sums.size(); ++k)
            if (sumGaps[k] > sumThreshold && sums[k].second > reference) {
                (isBar ? hi : lo) = static_cast<int>(k) + 1;
                break;
            }
        return;
    }
    if (top < 0)
        return;
    for (float t : {threshold, topValue / 2.0f}) {
        const int before = top > 0 ? SeekGradPeakPos(levelGaps, 0, top - 1, t) : -1;
        const int after = SeekGradPeakPos(levelGaps, top + 1, n - 1, t);
        const int j = before >= 0 ? before + 1 : 0;
        const int e = after >= 0 ? after : n - 1;
        const int lowerRun = top - j + 1;
        const int upperRun = e - top;
        int r = 0;
        if (upperRun < lowerRun && lowerRun >= 0.45f * n)
            r = -1;
        else if (upperRun > lowerRun && upperRun >= 0.45f * n)
            r = 1;
        if (r == 0)
            continue;
        const int upperHi = e + 1 < n ? e + 1 : -1;
        if ((isBar && r == -1) || (!isBar && r == 1)) {
            // Entries past the one-module cut level tell which run is the wide one.
            int lowerBeyond = 0, upperBeyond = 0;
            for (int k = j; k <= e && k < n; ++k) {
                const float v = levels[static_cast<size_t>(k)].second;
                if (isBar ? v > cutLevels[0] : v < cutLevels[1])
                    (k <= top ? lowerBeyond : upperBeyond) += 1;
            }
            if (upperBeyond < lowerBeyond) {
                lo = j - 1;
                hi = top + 1;
                return;
            }
            if (lowerBeyond < upperBeyond) {
                lo = top;
                hi = upperHi;
                return;
            }
        }
        if (r == -1) {
            lo = j - 1;
            hi = top + 1;
        } else {
            lo = top;
            hi = upperHi;
        }
        return;
    }
}

bool OneD_Debluring::IsBarSize234GraySimilary(std::vector<Bar>& bars)
{
    barSizes234Similar = false;
    std::vector<float> wide;
    wide.reserve(bars.size() / 2);
    float oneLevel = -1.0f;
    for (size_t i = 0; i + 1 < bars.size(); i += 2) {
        const Bar& b = bars[i];
        if (b.barSize > 1 && b.altBarSize != 1)
            wide.push_back(b.peakLevel);
        else if (HasCount(b, 1) && !b.sizeTooSmall)
            oneLevel = std::max(oneLevel, b.peakLevel);
    }
    if (wide.empty() || barLevels.empty())
        return true;
    std::sort(wide.begin(), wide.end());
    const float wideMean = CalcFloatSetAverVal(wide, 0.3f, 0.5f);
    const float lo = barLevels.front().second;
    const float k = lo + 0.6f * (barLevels.back().second - lo);
    barSizes234Similar = k <= wideMean;
    return k <= wideMean && !(k < oneLevel);
}

void OneD_Debluring::AdjustSegBarSizeByStatisticGrayHeight(std::vector<Bar>& bars, bool wideNarrow, float* oneLevels,
                                                           float* twoLevels)
{
    for (Bar& b : bars) {
        ClearMarks(b);
        b.largeSizeAdjusted = false;
    }
    const float a1 = barLevels.empty() ? 0.0f
                                       : barLevels.front().second +
                                             0.3f * (barLevels.back().second - barLevels.front().second);
    const float vh = LevelAtQuantile(spaceLevels, 0.7f, 255.0f);
    const bool obvious = SegBs1AndBs234GrayObviousDiff();
    float areaBar = -1.0f, areaSpace = -1.0f;
    float passLevels[2][2] = {{-1.0f, -1.0f}, {-1.0f, -1.0f}};  // per pass: bars, spaces
    float cut[2] = {-1.0f, -1.0f};
    auto adjust = [&](bool raise, bool lower, int i, int count, bool noSplit, bool force) {
        return AdjustMsTooSmallBigSegment(raise, lower, bars, i, count, wideNarrow, noSplit, force, 2.0f, 3.0f);
    };
    auto settle = [&](Bar& b, bool changed) {
        if (changed || b.hasSplitPos)
            ClearMarks(b);
    };
    const float bar30 = LevelAtQuantile(barLevels, 0.3f, 0.0f);

    for (int pass = 1; pass <= 2; ++pass) {
        const int target = pass == 2 && wideNarrow ? 3 : pass;
        Levels lv[2], sums[2];
        for (int s = 0; s < 2; ++s) {
            lv[s].reserve((bars.size() + 1) / 2);
            sums[s].reserve((bars.size() + 1) / 2);
        }
        for (size_t i = 0; i < bars.size(); ++i) {
            if (!HasCount(bars[i], target))
                continue;
            lv[i % 2].emplace_back(static_cast<int>(i), bars[i].peakLevel);
            sums[i % 2].emplace_back(static_cast<int>(i), bars[i].levelSum);
        }
        std::vector<std::vector<float>> gapLists;
        gapLists.reserve(4);
        for (int s = 0; s < 2; ++s) {
            std::stable_sort(lv[s].begin(), lv[s].end(), ByValue);
            std::stable_sort(sums[s].begin(), sums[s].end(), ByValue);
            gapLists.push_back(Gaps(lv[s]));
            gapLists.push_back(Gaps(sums[s]));
        }
        std::vector<float> average;
        CalcGradAver(gapLists, average);
        const float mean[2] = {CalcRangeAverVal(lv[0], 0.3f, 0.7f), CalcRangeAverVal(lv[1], 0.3f, 0.7f)};
        passLevels[pass - 1][0] = mean[0];
        passLevels[pass - 1][1] = mean[1];
        bool similar = false;
        if (pass == 1) {
            if (oneLevels) {
                oneLevels[0] = mean[0];
                oneLevels[1] = mean[1];
                cut[0] = mean[0];
                cut[1] = mean[1];
            }
        } else {
            if (twoLevels) {
                twoLevels[0] = mean[0];
                twoLevels[1] = mean[1];
            }
            similar = IsBarSize234GraySimilary(bars);
        }
        for (int s = 0; s < 2; ++s) {
            const bool isBar = s == 0;
            const float g = average[static_cast<size_t>(2 * s)];
            if (g < 0.0f)
                continue;
            const Levels& levels = lv[s];
            const int n = static_cast<int>(levels.size());
            int lo = -1, hi = -1;
            GetGradChangeLargePos(gapLists[static_cast<size_t>(2 * s)], levels, g,
                                  gapLists[static_cast<size_t>(2 * s + 1)], sums[s],
                                  average[static_cast<size_t>(2 * s + 1)], lo, hi, cut, pass, isBar, similar);
            if (pass == 2 && isBar && lo < 0 && edgeSteepness < 85 && obvious)
                for (int k = 0; k < n; ++k)
                    if (levels[static_cast<size_t>(k)].second < a1)
                        lo = k;
            auto levelAt = [&](int k) { return bars[static_cast<size_t>(levels[static_cast<size_t>(k)].first)].peakLevel; };
            if (pass == 2 && !isBar && similar) {
                // The cut is a position in the sum list here.
                const Levels& list = sums[s];
                if (lo >= 0 && lo < static_cast<int>(list.size())) {
                    if (lo > 0)
                        areaSpace = list[static_cast<size_t>(lo - 1)].second;
                    for (size_t k = static_cast<size_t>(lo); k < list.size(); ++k) {
                        Bar& b = bars[static_cast<size_t>(list[k].first)];
                        b.sizeTooSmall = true;
                        if (b.hasSplitPos)
                            ClearMarks(b);
                    }
                }
            } else if (lo >= 0 && lo < n) {
                const bool big = std::fabs(levelAt(lo) - mean[s]) > 40.0f;
                if (pass == 2 && isBar && areaBar < 0.0f)
                    for (int k = lo + 1; k < n; ++k) {
                        const Bar& b = bars[static_cast<size_t>(levels[static_cast<size_t>(k)].first)];
                        if (HasCount(b, 2))
                            areaBar = std::max(areaBar, b.levelSum);
                    }
                if (pass == 1 && !isBar && lo + 1 < n)
                    cut[1] = levels[static_cast<size_t>(lo + 1)].second;
                for (int k = 0; k <= lo; ++k) {
                    const int i = levels[static_cast<size_t>(k)].first;
                    Bar& b = bars[static_cast<size_t>(i)];
                    if (b.sizeFixed || b.formatMatchState == 1)
                        continue;
                    if (isBar) {
                        if (pass == 2 && b.peakLevel <= bar30) {
                            b.sizeTooLarge = true;
                            settle(b, adjust(false, true, i, pass, !obvious, big));
                        }
                    } else if (pass == 2) {
                        b.sizeTooSmall = true;
                    } else if (IsCenterLineDisValidAsMoreThanOneBarsizeSegment(i, 0.0f)) {
                        b.sizeTooSmall = true;
                        settle(b, adjust(true, false, i, pass, !obvious, big));
                    }
                }
            }
            if (pass == 2 && isBar && similar) {
                const Levels& list = sums[s];
                if (hi >= 0 && hi < static_cast<int>(list.size())) {
                    const int at = list[static_cast<size_t>(hi)].first;
                    const bool f = std::fabs(bars[static_cast<size_t>(at)].peakLevel - mean[0]) > 40.0f;
                    for (size_t k = static_cast<size_t>(hi); k < list.size(); ++k) {
                        const int i = list[k].first;
                        Bar& b = bars[static_cast<size_t>(i)];
                        b.sizeTooSmall = true;
                        const bool changed = adjust(f, false, i, 2, !obvious, f);
                        if (changed)
                            b.largeSizeAdjusted = true;
                        settle(b, changed);
                    }
                }
            } else if (hi >= 0 && hi < n) {
                const bool big = std::fabs(levelAt(hi) - mean[s]) > 40.0f;
                if (pass == 1 && isBar && hi > 0)
                    cut[0] = levels[static_cast<size_t>(hi - 1)].second;
                if (pass == 2 && !isBar && areaSpace < 0.0f && hi > 0)
                    for (int k = 0; k <= hi - 2; ++k) {
                        const Bar& b = bars[static_cast<size_t>(levels[static_cast<size_t>(k)].first)];
                        if (HasCount(b, 2))
                            areaSpace = std::max(areaSpace, b.levelSum);
                    }
                for (int k = hi; k < n; ++k) {
                    const int i = levels[static_cast<size_t>(k)].first;
                    Bar& b = bars[static_cast<size_t>(i)];
                    if (b.sizeFixed || b.formatMatchState == 1)
                        continue;
                    if (isBar) {
                        b.sizeTooSmall = true;
                        const bool force = big || (pass == 1 && obvious && deblurType != 3 && b.peakLevel > a1);
                        settle(b, adjust(true, false, i, pass, !obvious, force));
                    } else if (pass == 2) {
                        b.sizeTooLarge = true;
                        settle(b, adjust(false, true, i, pass, !obvious, big || b.peakLevel > vh));
                    }
                }
            }
        }
        if ((splitType == 1 || splitType == 2) && deblurType != 3)
            for (int i = static_cast<int>(bars.size()) - 2; i >= 0; --i) {
                const Bar& b = bars[static_cast<size_t>(i)];
                if (b.hasSplitPos && CalcSegWidthByMG(b, i % 2 == 0, true) >= 2.2 * b.moduleSize)
                    SplitTooBigSegment(bars, i);
            }
    }

    if ((splitType == 1 || splitType == 2) && deblurType != 3 && !wideNarrow)
        SplitMergedOneModuleRuns(bars, passLevels[0], passLevels[1]);

    const int n = static_cast<int>(bars.size());
    auto marked = [](const Bar& b) { return b.sizeTooLarge || b.sizeTooSmall; };
    if (!wideNarrow) {
        // An extreme segment squeezed by two oversized neighbours is too small.
        const float p6 = LevelAtQuantile(barLevels, 0.6f, 255.0f);
        const float p4 = LevelAtQuantile(spaceLevels, 0.4f, 0.0f);
        for (int i = 1; i < n - 2; ++i) {
            Bar& b = bars[static_cast<size_t>(i)];
            Bar& prev = bars[static_cast<size_t>(i - 1)];
            Bar& next = bars[static_cast<size_t>(i + 1)];
            if (!(b.barSize > 0 && b.altBarSize <= 0) || marked(b) || !prev.sizeTooLarge || !next.sizeTooLarge)
                continue;
            if (i % 2 == 0 ? b.peakLevel <= p6 : b.peakLevel >= p4)
                continue;
            b.sizeTooSmall = true;
            adjust(true, false, i, b.barSize, true, true);
            for (int k : {i - 1, i + 1}) {
                Bar& o = bars[static_cast<size_t>(k)];
                adjust(o.sizeTooSmall, o.sizeTooLarge, k, GetBarSegSmallerCandiBarSize(o), true, true);
                ClearMarks(o);
            }
            ClearMarks(b);
        }
    }
    for (int count : {1, wideNarrow ? 3 : 2}) {
        for (int i = 0; i < n - 1; ++i) {
            Bar& b = bars[static_cast<size_t>(i)];
            if (!marked(b) || !HasCount(b, count))
                continue;
            const bool raise = b.sizeTooSmall;
            if ((raise && count != 1) || (!raise && count == 1))
                continue;
            int partner = -1;
            for (int k : {i - 1, i + 1})
                if (partner < 0 && k >= 0 && k < n - 1) {
                    const Bar& o = bars[static_cast<size_t>(k)];
                    if ((b.sizeTooLarge && o.sizeTooSmall) || (b.sizeTooSmall && o.sizeTooLarge))
                        partner = k;
                }
            if (partner < 0)
                continue;
            Bar& o = bars[static_cast<size_t>(partner)];
            adjust(b.sizeTooSmall, b.sizeTooLarge, i, count, true, true);
            adjust(o.sizeTooSmall, o.sizeTooLarge, partner, count, true, true);
            ClearMarks(b);
            ClearMarks(o);
        }
    }
    if (wideNarrow || targetFormat != 0)
        return;

    // Wide elements that stay faint or thin in area are narrower than counted.
    float deepMean = 0.0f, deepDeviation = -1.0f;
    if (!barLevels.empty()) {
        std::vector<float> sorted;
        for (const auto& entry : barLevels)
            sorted.push_back(entry.second);
        CalcFloatSetAverAndVar(sorted, deepMean, deepDeviation, 0.7f, 1.0f);
    }
    const bool similarShape = SegBs1AndBs234similar();
    const double* g = gradient ? gradient->data() : nullptr;
    auto grad = [&](int x) { return g && x >= 0 && x < gradientLength ? g[x] : 0.0; };
    for (int i = 0; i < n - 1; ++i) {
        Bar& b = bars[static_cast<size_t>(i)];
        if (b.formatMatchState == 1 || b.largeSizeAdjusted)
            continue;
        const bool isBar = i % 2 == 0;
        int slot = -1;
        for (int s = 0; s < 2 && slot < 0; ++s) {
            const int c = s == 0 ? b.barSize : b.altBarSize;
            if (c >= 3 || (c == 2 && CalcSegWidthByMG(b, isBar, true) > 2.3 * b.moduleSize &&
                           JudgeBarSize1or2ByGrayGrad(i, 0.3f) != 2))
                slot = s;
        }
        if (slot < 0)
            continue;
        const float reference = isBar ? areaBar : areaSpace;
        const float areaThreshold = reference < 0.0f ? -1.0f : reference * (similarShape ? 0.6f : 0.78f);
        bool faint = false;
        if (isBar) {
            if (!(a1 * 1.04f >= 0.0f || areaThreshold >= 0.0f))
                continue;
            faint = b.peakLevel < 1.04f * a1 ||
                    (deepDeviation > 0.0f && std::fabs(b.peakLevel - deepMean) > levelDeviationFactor * deepDeviation);
        } else {
            if (!(vh >= 0.0f || areaThreshold >= 0.0f))
                continue;
            faint = JudgeBarSize1or2ByGrayGrad(i, 0.5f) == 1 || IsGrayValidAsOneBarSizeSegment(i, 0.7f) ||
                    b.peakLevel > vh;
        }
        const bool small = b.levelSum < areaThreshold;
        const bool lower = small || faint;
        const bool forceLower = small && faint && !barSizes234Similar;
        if (obvious && lower) {
            int first = -1, second = -1;
            if (!SeekTooBigSegSplitPos(b, 0.2f, first, second, 4.0f)) {
                const int e = b.computedBarSize > 3 ? 3 : 2;
                double inner = 0.0;
                for (int x = b.startPos + e; x <= b.endPos - e - 1; ++x)
                    inner = std::max(inner, std::fabs(grad(x)));
                if (inner >= std::min(0.28 * std::fabs(grad(b.startPos) - grad(b.endPos)), 12.0))
                    continue;
            }
            double r = grad(b.startPos + 1) - grad(b.startPos);
            if (r == 0.0)
                r = grad(b.startPos + 2) - grad(b.startPos + 1);
            int x = b.startPos + 2;
            for (; x < b.endPos - 1; ++x) {
                const double step = grad(x) - grad(x - 1);
                if (!((step > 0.0) == (r > 0.0) || std::fabs(step) <= 0.1))
                    break;
            }
            if (x < b.endPos - 1)
                b.hasSplitPos = true;
        } else if (!b.hasSplitPos) {
            const bool changed = AdjustSegmentToTargetBarsize(bars, i, slot, false, false, lower, forceLower);
            if (!changed && barSizes234Similar && small && b.barSize > 0 && b.altBarSize <= 0 && b.barSize - 1 > 0) {
                b.altBarSize = b.barSize - 1;
                b.altWidth = b.width;
            }
        }
    }
    if (splitType == 1 || splitType == 2)
        for (int i = static_cast<int>(bars.size()) - 2; i >= 0; --i)
            if (bars[static_cast<size_t>(i)].hasSplitPos)
                AverageSplitTooBigSegment(bars, i);
}

}  // namespace kjq
}  // namespace veltrosan
