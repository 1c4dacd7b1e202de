/*
 * Confirms that a line is the outer boundary of a code, either as a solid row or as marks at every
 * second module, and then shifts a confirmed line outwards to the last position that still belongs
 * to the marks. Both confirmations first judge the statistics already stored in the line, then
 * move copies outwards and ask CalcScoreOfBackground whether background follows. The line's wave,
 * level and side values must therefore be filled beforehand.
 */
#include <algorithm>
#include <cmath>

#include "ostrune/MathUtils.h"
#include "scanlocators/KJQMarkMatrixBoundDetector.h"
#include "scanlocators/MarkMatrixStatistics.h"

namespace veltrosan {
namespace kjq {
namespace {

constexpr int kOutward = LSTD_LEFT_NORMAL;

// Works on a copy, so the given line stays in place; the copy also carries over the old statistics
// until it is scored itself.
LineSegmentInfos MovedOut(const LineSegmentInfos& line, int distance)
{
    std::vector<LineSegmentInfos> moved(1, line);
    TranslateLines(moved, kOutward, distance);
    return moved[0];
}

float MeanOf(const std::vector<float>& values)
{
    float mean = 0.0f, deviation = 0.0f;
    CalcVariance(values, mean, deviation);
    return mean;
}

}  // namespace

bool KJQMarkMatrixBoundDetector::ConfirmIsSolidBoundary(LineSegmentInfos& line, const LineSegmentInfos&,
                                                        float contrast, float baseLow, int ms, int mark,
                                                        float markLevel)
{
    if (ms <= 0)
        return false;
    const float n = static_cast<float>(static_cast<int>(line.GetRealLength() / static_cast<float>(ms)));
    const float waves = static_cast<float>(line.wavePositions.size());
    const float extremes = static_cast<float>(std::max(line.peakCount, line.valleyCount));
    // Three separate grounds can make a line solid: a wave at nearly every module over most of the
    // length, an even line close to the base level, or a strong step across it. Failing all three
    // ends the check.
    const bool dense = waves > 0.8f * n && line.waveSpread > 0.8f && static_cast<float>(line.valleyCount) > 0.5f * n;
    const bool flat = std::fabs(line.profileMean - baseLow) < 0.3f * contrast &&
                      line.highLevel - line.lowLevel < 0.2f * contrast;
    bool edge = line.sideDiffWide > 2 * contrast && (waves > 0.8f * n || extremes < 0.2f * n);
    if (edge && markLevel < 200)
        edge = std::none_of(line.outerSideMeans.begin(), line.outerSideMeans.end(), [](float v) { return v > 250; });
    // A nearly complete row is accepted without looking beyond it. With 20 modules this takes 19
    // waves and 16 peaks or valleys.
    if (dense && waves >= n - 1 && extremes >= 0.8f * n)
        return true;
    if (!dense && !flat && !edge)
        return false;
    // A line accepted only for its step is tested half a mark closer in. With module 20 and mark
    // 12 the tests lie at 7, 14 and 16 pixels, otherwise at 10, 20 and 24.
    const float o = dense || flat ? static_cast<float>(ms) : static_cast<float>(ms) - static_cast<float>(mark) / 2;
    for (int distance : {static_cast<int>(0.5f * o), static_cast<int>(o), static_cast<int>(1.2f * o)}) {
        LineSegmentInfos test = MovedOut(line, distance);
        // Positions outside the image are skipped and do not count against the line.
        if (!InImage(test))
            continue;
        if (!CalcScoreOfBackground(test, line, contrast, line.lowLevel, static_cast<float>(ms),
                                   static_cast<float>(mark), -1, 0.3f))
            return false;
        // For a dense row, background alone is not enough: the moved line must also be brighter by
        // more than half the contrast.
        if (dense && test.profileMean - line.profileMean <= 0.5f * contrast)
            return false;
    }
    return true;
}

bool KJQMarkMatrixBoundDetector::ConfirmIsVirtualBoundary(LineSegmentInfos& line, const LineSegmentInfos& base,
                                                          float contrast, int ms, int mark)
{
    if (ms <= 0 || line.meanWaveHeight2 < 0.5f * base.meanWaveHeight2)
        return false;
    const int period = 2 * ms;
    // With module 10 the period is 20 and the tolerance 4, so gaps of 16 to 24 pass. With mark
    // centres, multiples pass too, such as 36 to 44.
    const int tol = MathUtils::round(0.2f * static_cast<float>(period));
    const std::vector<int>* groups[2] = {&line.wavePositions, &line.wavePositions2};
    const float spreads[2] = {line.waveSpread, line.waveSpread2};
    // Either group is enough: all matched waves or only the strong ones. The second helps where
    // weak dips between the marks spoil the spacing of the first.
    for (int g = 0; g < 2; ++g) {
        const std::vector<int>& positions = *groups[g];
        // This also guards the loop below, since a group with fewer than two positions has spread
        // 0 and would otherwise pass without any gap being checked.
        bool regular = spreads[g] > 0.8f;
        for (size_t i = 1; i < positions.size() && regular; ++i) {
            const int gap = positions[i] - positions[i - 1];
            const int rest = gap % period;
            // Without mark centres only one period counts: four modules may
            // be two clock marks with one missing, or a data row.
            regular = gap >= period - tol &&
                      (noMarkCentres ? gap <= period + tol : rest <= tol || rest >= period - tol);
        }
        if (!regular)
            continue;
        bool beyond = true;
        for (int distance : {static_cast<int>(0.5 * ms), ms, static_cast<int>(1.2 * ms)}) {
            LineSegmentInfos test = MovedOut(line, distance);
            if (InImage(test) && !CalcScoreOfBackground(test, line, contrast, line.lowLevel, static_cast<float>(ms),
                                                       static_cast<float>(mark), -1, 0.3f)) {
                beyond = false;
                break;
            }
        }
        if (beyond)
            return true;
    }
    return false;
}

void KJQMarkMatrixBoundDetector::AdjustConfirmedBoundaryToOutSide(const LineSegmentInfos& confirmed, float contrast,
                                                                  float baseLow, int ms, int mark, bool isSolid,
                                                                  LineSegmentInfos& adjusted)
{
    const int range = MathUtils::round(0.6f * static_cast<float>(mark));
    const int inc = range / 15 + 1;
    // Set before any exit, so the caller gets a usable line even if no step outwards is accepted.
    adjusted = confirmed;
    if (ms <= 0)
        return;
    const float ref = MeanOf(isSolid ? confirmed.waveHeights : confirmed.waveHeights2);
    const int k = static_cast<int>(confirmed.GetRealLength() / static_cast<float>(ms) - 2);
    const bool fewWaves = static_cast<float>(confirmed.wavePositions.size()) <= 0.8f * static_cast<float>(k);
    std::vector<LineSegmentInfos> work(1, confirmed);
    int dist = 0;
    // The distance counts from the last accepted line, so the result may end up further out than
    // range in total; the iteration limit bounds the walk. With mark 30, range is 18 and each step
    // is 2 pixels.
    for (int iteration = 0; iteration < 3 * range + 1 && dist < range; ++iteration) {
        TranslateLines(work, kOutward, inc);
        LineSegmentInfos& w = work[0];
        if (!InImage(w))
            break;
        bool background = CalcScoreOfBackground(w, confirmed, contrast, baseLow, static_cast<float>(ms),
                                                static_cast<float>(mark), -1, 0.3f);
        // Overrules a background verdict when both sides look alike but the line still has strong
        // waves at almost every module, as a line through the middle of a row does.
        if (std::fabs(w.sideDiffNarrow) < 0.3f * contrast && static_cast<int>(w.wavePositions.size()) >= k &&
            w.meanWaveHeight2 > 0.8f * contrast)
            background = false;
        // On a solid boundary with enough waves, a step must also keep 65 percent of the confirmed
        // wave height or be clearly darker than the confirmed line.
        if (!background && (fewWaves || !isSolid || MeanOf(w.waveHeights) >= 0.65f * ref ||
                            w.profileMean <= 0.8f * confirmed.profileMean)) {
            adjusted = w;
            dist = 0;
        }
        dist += inc;
    }
}

}  // namespace kjq
}  // namespace veltrosan
