/*
 * Decides whether a candidate line runs through background, by comparing it with a reference line
 * measured earlier. The grey profile along the line is sampled, smoothed and searched for dips
 * that repeat at the module pitch, while grey means beside the line give the step across it. These
 * statistics are stored in the line, and a chain of tests then gives the verdict, the first one
 * that applies deciding. The confirming code reads the stored statistics, so they must be filled
 * before a line is confirmed.
 */
#include <algorithm>
#include <cmath>

#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"
#include "scanlocators/WaveShapeInfos.h"

namespace veltrosan {
namespace kjq {
namespace {

// Dips of f that rise by at least t within reach samples on both sides.
std::vector<WaveShapeInfos> FindWaves(const std::vector<double>& f, int reach, double t)
{
    std::vector<WaveShapeInfos> waves;
    const int n = static_cast<int>(f.size());
    // The lowest point is judged over seven samples, so three at each end are left out and a
    // profile shorter than seven gives no waves. Equal neighbours pass, so a flat bottom can yield
    // several waves; the caller thins them by distance.
    for (int j = 3; j <= n - 4; ++j) {
        const double v = f[static_cast<size_t>(j)];
        bool lowest = true;
        for (int k = j - 3; k <= j + 3 && lowest; ++k)
            lowest = f[static_cast<size_t>(k)] >= v;
        if (!lowest)
            continue;
        WaveShapeInfos w;
        w.position = j;
        for (int k = std::max(0, j - reach); k < j; ++k)
            w.maxLeftRise = std::max(w.maxLeftRise, f[static_cast<size_t>(k)] - v);
        for (int k = j + 1; k <= std::min(n - 1, j + reach); ++k)
            w.maxRightRise = std::max(w.maxRightRise, f[static_cast<size_t>(k)] - v);
        if (w.maxLeftRise >= t && w.maxRightRise >= t)
            waves.push_back(w);
    }
    return waves;
}

// The waves of group that repeat at the pitch from the second highest.
std::vector<int> MatchedWaves(const std::vector<WaveShapeInfos>& group, float pitch)
{
    std::vector<int> positions;
    int first = -1, second = -1;
    for (size_t i = 0; i < group.size(); ++i) {
        // Positions keep the order of group, so an index into group is also valid for positions.
        // With a single wave there is no second highest and the highest becomes the anchor.
        positions.push_back(group[i].position);
        const int at = static_cast<int>(i);
        if (first < 0 || group[i].Height() > group[static_cast<size_t>(first)].Height()) {
            second = first;
            first = at;
        } else if (second < 0 || group[i].Height() > group[static_cast<size_t>(second)].Height()) {
            second = at;
        }
    }
    std::vector<int> matched;
    if (positions.empty())
        return matched;
    FindDataMatchedDistanceRequirement(positions, second >= 0 ? second : first, pitch, matched);
    std::sort(matched.begin(), matched.end());
    return matched;
}

// Spacing that wanders by more than a fifth of the pitch: no row of marks.
bool IrregularSpacing(const std::vector<int>& matched, int pitch)
{
    if (matched.size() < 8 || pitch <= 0)
        return false;
    std::vector<int> folded;
    for (size_t i = 1; i < matched.size(); ++i) {
        int g = matched[i] - matched[i - 1];
        // Gaps over one and a half periods are folded back to about one, so a missing mark does
        // not count as irregular. With pitch 20, a gap of 41 becomes 1 + 20 = 21, and a gap of 38
        // becomes 18.
        const float periods = static_cast<float>(g) / static_cast<float>(pitch);
        if (periods > 1.5f)
            g = g % pitch + (periods - std::floor(periods) <= 0.5f ? pitch : 0);
        folded.push_back(g);
    }
    // Two differences give no mean: such a group counts as regular.
    if (folded.size() < 4)
        return false;
    float sum = 0.0f;
    for (size_t i = 1; i < folded.size(); ++i)
        sum += static_cast<float>(std::abs(folded[i] - folded[i - 1]));
    const float mean = sum / static_cast<float>(folded.size() - 1);
    // The fixed limit rules for small pitches, where a fifth is within pixel rounding: at pitch 10
    // the mean change must exceed 2.5, at pitch 20 it must exceed 4.
    return mean > 0.2f * static_cast<float>(pitch) && mean > 2.5f;
}

float HeightAt(const std::vector<WaveShapeInfos>& waves, int position)
{
    for (const WaveShapeInfos& w : waves)
        if (w.position == position)
            return static_cast<float>(w.Height());
    return 0.0f;
}

// Share of an n-sample profile between the first and last position, which must be in ascending
// order. Fewer than two positions give 0, so a spread test also rejects empty groups.
float Spread(const std::vector<int>& positions, int n)
{
    return positions.size() >= 2 && n > 0
               ? static_cast<float>(positions.back() - positions.front()) / static_cast<float>(n)
               : 0.0f;
}

}  // namespace

bool KJQMarkMatrixBoundDetector::CalcScoreOfBackground(LineSegmentInfos& line, const LineSegmentInfos& reference,
                                                       float contrast, float lowLevel, float ms, float mark,
                                                       int expectedWaves, float)
{
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const std::vector<double> profile = LineProfile(pixels);
    const float r = ms > 0 ? mark / ms : 0.0f;
    line.lowLevel = line.highLevel = 0.0f;
    {
        std::vector<double> sorted(profile);
        float lowHigh[2] = {0.0f, 0.0f};
        // The share averaged for the two levels follows the part of a module a mark fills. With
        // mark 6 and module 10 it is 0.15 for DotCode and 0.3 otherwise; the lower bounds keep
        // tiny marks from leaving too few samples.
        CalcMinAndMaxValOfVector(sorted, isDotCode ? std::max(0.1f, 0.25f * r) : std::max(1.0f / 6, 0.5f * r),
                                 lowHigh);
        line.lowLevel = lowHigh[0];
        line.highLevel = lowHigh[1];
    }
    const float ratios[2] = {isDotCode ? 0.25f * r : 0.5f * r, isDotCode ? 0.5f * r : r};
    float outer[2] = {0.0f, 0.0f}, inner[2] = {0.0f, 0.0f};
    CalcMeanValOfTwoSidesOfLine(line, pixels, static_cast<int>(0.25f * ms), ratios, outer, inner,
                                line.outerSideMeans, line.innerSideMeans);
    line.sideDiffNarrow = outer[0] - inner[0];
    line.sideDiffWide = outer[1] - inner[1];
    const float d = outer[0] - inner[0];
    // A DotCode line that is fully 255 with an equally bright outer side needs no wave search.
    if (isDotCode && line.lowLevel == 255.0f && line.highLevel == 255.0f && outer[0] > 250 && outer[1] > 250) {
        line.peakCount = line.valleyCount = 0;
        return true;
    }

    const int n = static_cast<int>(profile.size());
    // The minimum extreme width grows with the profile: 2 samples up to 49, then 3, and 2 percent
    // once that is more, such as 5 for 260 samples.
    int minWidth = n > 49 ? 3 : 2;
    if (n > 99 && static_cast<int>(0.02 * n) >= 3)
        minWidth = static_cast<int>(0.02 * n);
    std::vector<double> f(profile);
    MeanFilterVector(f, static_cast<int>(0.5f * mark));
    CalcVariance(f, line.profileMean, line.profileDeviation);
    std::vector<int> p1, v1, p2, v2;
    SeekPeakValleys(f, contrast, p1, v1, minWidth, 0, -1.0f);
    SeekPeakValleys(f, 1.5f * contrast, p2, v2, minWidth, 0, -1.0f);

    const int pitch = static_cast<int>(ms);
    std::vector<WaveShapeInfos> waves = FindWaves(f, std::max(0, pitch), std::max(3.0, 0.2 * contrast));
    // Going from the highest wave down means that of two waves closer than 0.4 modules the higher
    // one stays. At most one wave per module is kept, and strong takes the first half of that
    // number.
    std::stable_sort(waves.begin(), waves.end(),
                     [](const WaveShapeInfos& a, const WaveShapeInfos& b) { return a.Height() > b.Height(); });
    const float length = line.GetRealLength();
    const int m = ms > 0 ? static_cast<int>(length / ms) : 0;
    const int apart = static_cast<int>(0.4f * ms);
    std::vector<WaveShapeInfos> all, strong;
    for (const WaveShapeInfos& w : waves) {
        if (static_cast<int>(all.size()) >= m)
            break;
        bool crowded = false;
        for (const WaveShapeInfos& a : all)
            crowded = crowded || std::abs(a.position - w.position) < apart;
        if (crowded)
            continue;
        all.push_back(w);
        if (static_cast<int>(strong.size()) < static_cast<int>(0.5 * m))
            strong.push_back(w);
    }
    auto byPosition = [](const WaveShapeInfos& a, const WaveShapeInfos& b) { return a.position < b.position; };
    // Back to profile order, which the spacing checks and the spread rely on.
    std::sort(all.begin(), all.end(), byPosition);
    std::sort(strong.begin(), strong.end(), byPosition);

    line.wavePositions = MatchedWaves(all, ms);
    // Clearing here also leaves the heights empty and the spread at 0, so later tests see no row
    // of marks.
    if (IrregularSpacing(line.wavePositions, pitch))
        line.wavePositions.clear();
    line.wavePositions2 = MatchedWaves(strong, ms);
    line.waveHeights.clear();
    line.waveHeights2.clear();
    for (int p : line.wavePositions)
        line.waveHeights.push_back(HeightAt(all, p));
    for (int p : line.wavePositions2)
        line.waveHeights2.push_back(HeightAt(strong, p));
    line.meanWaveHeight2 = 0.0f;
    float deviation = 0.0f;
    CalcVariance(line.waveHeights2, line.meanWaveHeight2, deviation);
    line.peakCount = static_cast<int>(p1.size());
    line.valleyCount = static_cast<int>(v1.size());
    line.waveSpread = Spread(line.wavePositions, n);
    line.waveSpread2 = Spread(line.wavePositions2, n);
    // Number of waves still tolerated in background. Without an expectation, a line of 20 modules
    // allows (10 - 2) / 2 = 4, and short lines allow at least one.
    const int k = expectedWaves != -1 ? static_cast<int>(0.5 * expectedWaves)
                                      : std::max(1, static_cast<int>((m * 0.5 - 2) * 0.5));

    // The order of the tests from here on matters, since each one returns at once. Dips far weaker
    // than those of the reference mean background unless the step across the line is strong.
    if (line.meanWaveHeight2 < 0.45f * reference.meanWaveHeight2 && d < std::max(30.0f, 1.5f * contrast) &&
        !noMarkCentres)
        return true;
    if (meanMarkLevel < 200 &&
        std::any_of(line.outerSideMeans.begin(), line.outerSideMeans.end(), [](float v) { return v > 250; }))
        return true;
    // A clearly brighter outer side means that the line still touches the marks.
    if (d > 0.8f * contrast && (isDotCode || line.lowLevel - lowLevel < 30))
        return false;
    if (d < 0.3f * contrast && line.profileMean - reference.profileMean > 0.8f * contrast)
        return true;
    if (noMarkCentres && outer[0] < 10 && inner[0] < 10)
        return false;
    if (p1.size() < 3 && v1.size() < 3)
        return true;
    // The last resort needs both few pitch-matched waves and few extremes at the raised contrast,
    // below 0.3 per module.
    return static_cast<int>(line.wavePositions.size()) <= k &&
           static_cast<float>(std::min(p2.size(), v2.size())) < 0.3f * static_cast<float>(m);
}

}  // namespace kjq
}  // namespace veltrosan
