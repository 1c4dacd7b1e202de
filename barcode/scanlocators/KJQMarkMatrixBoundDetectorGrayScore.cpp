/*
 * Scores a candidate boundary from the grey profile along it. The profile is smoothed and searched
 * for peaks and valleys; too few or too weak ones reject the line, except that DotCode tolerates
 * too few. The score then combines the extremes, darkness and spread of the line, less the step
 * across it and, outside DotCode, the distance of the mark points. The value of dpmEdgeState
 * selects the formula, so scores are comparable only between lines measured in the same state.
 */
#include <algorithm>
#include <cmath>

#include "ostrune/MathUtils.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

// Index of the value that is best by better (first on ties).
template <typename Better>
int BestIndex(const std::vector<int>& at, const std::vector<double>& f, Better better)
{
    // The result indexes the list of positions, not the profile, which is the form the pitch
    // matching takes. The list must not be empty; the callers check this.
    int best = 0;
    for (size_t i = 1; i < at.size(); ++i)
        if (better(f[static_cast<size_t>(at[i])], f[static_cast<size_t>(at[static_cast<size_t>(best)])]))
            best = static_cast<int>(i);
    return best;
}

float TruncatedMean(const std::vector<int>& at, const std::vector<double>& f)
{
    if (at.empty())
        return 0.0f;
    float sum = 0.0f;
    // Each value loses its fraction before averaging, so 10.9 and 11.9 give 10.5.
    for (int i : at)
        sum += static_cast<float>(static_cast<int>(f[static_cast<size_t>(i)]));
    return sum / static_cast<float>(at.size());
}

}  // namespace

bool KJQMarkMatrixBoundDetector::CalcScoreOfBoundaryInGrayImg(LineSegmentInfos& line,
                                                             const std::vector<VTPoint_<int>>& markPoints,
                                                             float contrast, const LineSegmentInfos&,
                                                             int halfExtremes, float, float, float, bool,
                                                             float ms, bool)
{
    std::vector<VTPoint_<int>> pixels;
    line.Pixelate(pixels, VPM_SAMPLED_LINE, 1, -1);
    const std::vector<double> profile = LineProfile(pixels);
    int sum = 0;
    for (double v : profile)
        sum += static_cast<int>(v);
    if (profile.empty() || ms <= 0)
        return false;
    std::vector<double> f(profile);
    MeanFilterVector(f, static_cast<int>(0.25f * ms));
    const int size = static_cast<int>(f.size());
    std::vector<double> sorted(f);
    std::sort(sorted.begin(), sorted.end());
    const float r = markSize / ms;
    // A share under one sample still averages one, as the statistics do.
    const int n = std::min(size, std::max(1, static_cast<int>(static_cast<float>(size) * std::max(1.0f / 6, 0.5f * r))));
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < n; ++i) {
        low += static_cast<float>(sorted[static_cast<size_t>(i)]);
        high += static_cast<float>(sorted[static_cast<size_t>(size - 1 - i)]);
    }
    line.lowLevel = low / static_cast<float>(n);
    line.highLevel = high / static_cast<float>(n);
    // The mean comes from the unsmoothed samples cut to whole numbers, while the deviation below
    // measures the smoothed profile around that mean.
    line.profileMean = static_cast<float>(sum) / static_cast<float>(size);
    float squares = 0.0f;
    for (double v : f)
        squares += (static_cast<float>(v) - line.profileMean) * (static_cast<float>(v) - line.profileMean);
    line.profileDeviation = std::sqrt(squares / static_cast<float>(size));

    int minWidth = 2;
    if (size > 49)
        minWidth = 3;
    if (size > 99 && static_cast<int>(0.02 * size) >= 3)
        minWidth = static_cast<int>(0.02 * size);
    std::vector<int> peaks, valleys;
    SeekPeakValleys(f, contrast, peaks, valleys, minWidth, 0, 0.0f);
    // Peaks this near each other are probably one mark split in two; they lower the score in edge
    // state 1. With 400 samples the limit is 10.
    const int closeGap = std::max(5, MathUtils::round(0.025f * static_cast<float>(size)));
    int closePairs = 0;
    for (size_t i = 1; i < peaks.size(); ++i)
        closePairs += peaks[i] - peaks[i - 1] <= closeGap ? 1 : 0;

    const size_t need = static_cast<size_t>(std::max(2, static_cast<int>(0.7 * halfExtremes)));
    float step = 0.0f;
    std::vector<int> matchedPeaks, matchedValleys;
    // One kind of extreme in sufficient number is enough. With halfExtremes 12, more than 8 peaks
    // or more than 8 valleys are needed. DotCode goes on without them, with step 0 and no matched
    // extremes.
    if (peaks.size() <= need && valleys.size() <= need) {
        if (!isDotCode)
            return false;
    } else {
        step = std::fabs(TruncatedMean(peaks, f) - TruncatedMean(valleys, f));
        // The limit is cut to a whole number: contrast 40 asks for a step of at least 13.
        if (step < static_cast<float>(static_cast<int>(contrast / 3)))
            return false;
        if (!peaks.empty())
            FindDataMatchedDistanceRequirement(peaks, BestIndex(peaks, f, [](double a, double b) { return a > b; }),
                                               ms, matchedPeaks);
        if (!valleys.empty())
            FindDataMatchedDistanceRequirement(
                valleys, BestIndex(valleys, f, [](double a, double b) { return a < b; }), ms, matchedValleys);
    }

    // Favours dark lines: a mean of 50 gives 2, and means of 10 or less give the cap of 10, which
    // also avoids a division by zero.
    const float w = line.profileMean > 0 ? std::min(10.0f, 100.0f / line.profileMean) : 10.0f;
    float penalty = 0.0f;
    if (!markPoints.empty()) {
        for (const VTPoint_<int>& p : markPoints)
            penalty += std::fabs(line.CalcDistanceToPoint(p));
        // The mean distance is weighted by every full five points, so 12 points at mean distance 3
        // cost 3 * 2 = 6. Fewer than ten points keep weight 1.
        penalty = penalty / static_cast<float>(markPoints.size()) *
                  static_cast<float>(std::max<size_t>(1, markPoints.size() / 5));
    }
    std::vector<VTPoint_<int>> sidePixels(pixels);
    // A strong step across the line lowers the score, because a line along the middle of a row has
    // similar grey on both sides, unlike one at its edge.
    const float grad = CalcGradientOfTwoSidesOfLine(line, sidePixels, MathUtils::round(ms / 5), 0.1f, true);
    if (dpmEdgeState == 0) {
        const float base = 0.125f * line.profileDeviation + 10 * w;
        if (!isDotCode) {
            line.score = static_cast<float>(std::max(matchedPeaks.size(), matchedValleys.size())) + 0.125f * step +
                         base - penalty - grad / 10;
        } else {
            line.score = base + 8 - grad / 10;
            std::vector<int> all(peaks);
            all.insert(all.end(), valleys.begin(), valleys.end());
            const auto span = std::minmax_element(all.begin(), all.end());
            // Emptiness has to be tested first, as the iterators in span cannot be dereferenced
            // then. Extremes covering less than half the line halve the score.
            if (all.empty() || *span.second - *span.first < size / 2)
                line.score /= 2;
        }
    } else if (dpmEdgeState == 1) {
        // Two close pairs cancel one peak: 9 peaks with 3 close pairs add 9 - 1 = 8. In states
        // other than 0 and 1 the line keeps the score it came with.
        line.score = 10 * w + static_cast<float>(peaks.size()) - static_cast<float>(static_cast<int>(0.5 * closePairs));
    }
    line.peakCount = static_cast<int>(peaks.size());
    line.peakValleyStep = step;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
