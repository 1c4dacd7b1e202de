// Sliding one reference row over widths: plain, as a guard, by edges and
// over deblurred bars.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <type_traits>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/DeblurResultBar.h"
#include "oned/FragmentFormatOf.h"
#include "oned/GuardDistanceScore.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/OwnModuleScore.h"
#include "oned/OwnModuleScoreMemo.h"
#include "oned/PatternFormatInfo.h"
#include "oned/SharedGuardRows.h"
#include "oned/SlideMatches.h"
#include "oned/TwoWidthLimits.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// Width of the deblurred bars at row positions from..to, the bar list read
// from its far end when flipped; -1 when outside the list.
int BarSpan(const std::vector<DeblurResultBar>* bars, int from, int to, bool flipped)
{
    if (bars == nullptr || from < 0 || to < from || to >= static_cast<int>(bars->size()))
        return -1;
    const int last = static_cast<int>(bars->size()) - 1;
    const int lo = flipped ? last - to : from;
    const int hi = flipped ? last - from : to;
    return static_cast<int>(((*bars)[static_cast<size_t>(hi)].rightEdge - (*bars)[static_cast<size_t>(lo)].leftEdge) *
                            10.0f);
}

}  // namespace

bool KJQIFragmentDecoder::SlideReference(DecodeFragmentInfo& info, int* widths, int count, int start,
                                         OnedPattern* pattern, std::vector<OnedPattern>& found, int step,
                                         bool guard)
{
    if (pattern == nullptr || pattern->refPattern == nullptr || widths == nullptr || step == 0)
        return false;
    const int k = pattern->elementCount;
    if (k <= 0 || k > OnedPattern::kMaxElements)
        return false;
    if (step < 0)
        start -= k - 1;
    // Guards of deblurred Code 128 rows score by variance: their edges come from the bars.
    const bool byEdges = FormatOf(info) == BF_CODE_128 &&
                         !(guard && info.formatInfo != nullptr && info.formatInfo->deblurred);
    // Two-width scoring rejects a position on its first misfit element: that
    // test alone, inline, before scoring the few positions that pass it.
    const PatternFormatInfo* f = info.formatInfo;
    const bool twoWidth = !byEdges && f != nullptr && f->fixedWidthMode == 1;
    const TwoWidthLimits limits = twoWidth ? TwoWidthLimits(*f) : TwoWidthLimits(PatternFormatInfo());
    if (twoWidth && !limits.Valid())
        return false;
    const int* reference = pattern->refPattern;
    // Scored at each position's own module: the reference's sum is the same
    // at all of them, summed only where that scoring may serve.
    const bool ownModuleFlags =
        !byEdges && f != nullptr && f->fixedWidthMode != 1 && !f->deblurred && !f->exactOnce;
    const int referenceSum = ownModuleFlags ? std::accumulate(reference, reference + k, 0) : 0;
    const bool ownModule = ownModuleFlags && referenceSum > 0;
    // A guard's are kept: the searches of a row slide the same guards over the same runs.
    OwnModuleScoreMemo* memo = nullptr;
    if (guard && ownModule && k <= OwnModuleScoreMemo::kElements) {
        OwnModuleScoreMemo** kept = info.guardScoreMemo;
        if (kept != nullptr && *kept == nullptr)
            *kept = &PerThread<OwnModuleScoreMemo>();
        memo = kept != nullptr ? *kept : &PerThread<OwnModuleScoreMemo>();
    }
    const std::uint64_t serial =
        memo != nullptr ? memo->SerialOf(OwnModuleScoreMemo::Context::Of(info, reference, k)) : 0;
    // A start's place is its first element, a stop's (searched backwards) its
    // last. The list stays as it is while the matches found grow.
    const std::vector<char>* places = guard ? info.guardPlaces : nullptr;
    const char* const placeOf = places != nullptr ? places->data() + (step > 0 ? 0 : k - 1) : nullptr;
    const int last = count - k;
    // The positions start, start + step, ... that lie in 0..last, counted
    // once: each position then tests a count, not both ends.
    const int positions = start < 0 || start > last ? 0 : (step > 0 ? (last - start) / step : -(start / step)) + 1;
    SlideMatches matches(found, *pattern, k);
    // A guard found farther from the search origin ranks lower.
    const GuardDistanceScore distanceScore(info, count);
    // One loop for each way of scoring: the choice stays out of the positions.
    // asGuard: guard, or std::true_type where only guards slide (the memo's).
    const auto slideAs = [&](auto asGuard, auto scoreAt) {
        int p = start;
        for (int left = positions; left > 0; --left, p += step) {
            if (placeOf != nullptr && placeOf[p] == 0)
                continue;
            const int s = scoreAt(p);
            if (s <= 0)
                continue;
            const int matchScore = std::min(s, 100);
            matches.Add(p, matchScore, asGuard ? distanceScore(matchScore, std::abs(p - start)) : matchScore);
        }
    };
    const auto slide = [&](auto scoreAt) { slideAs(guard, scoreAt); };
    if (byEdges)
        slide([&](int p) { return patternMatchVarianceByEdges(info, widths + p, k, reference); });
    else if (twoWidth) {
        // Each element's range of fitting widths, taken once for all positions.
        int low[OnedPattern::kMaxElements];
        unsigned span[OnedPattern::kMaxElements];
        for (int e = 0; e < k; ++e) {
            low[e] = limits.Low(reference[e]);
            span[e] = limits.Span(reference[e]);
        }
        const auto fits = [&](int p) {
            for (int e = 0; e < k; ++e)
                if (static_cast<unsigned>(widths[p + e] - low[e]) > span[e])
                    return false;
            return true;
        };
        slide([&](int p) { return fits(p) ? ScoreFittingTwoWidths(info, limits, widths + p, k, reference) : 0; });
    } else if (ownModule) {
        // What the score reads of the format, read once for all positions.
        const OwnModuleScore own(info, reference, k, referenceSum);
        if (memo != nullptr && k == 3)
            slideAs(std::true_type(), [&](int p) {
                return memo->ScoreOf<3>(serial, k, widths + p, [&] { return own.At<3>(widths + p); });
            });
        else if (memo != nullptr)
            slideAs(std::true_type(), [&](int p) {
                return memo->ScoreOf(serial, k, widths + p, [&] { return own.At(widths + p); });
            });
        else
            slide([&](int p) { return own.At(widths + p); });
    } else
        slide([&](int p) { return patternMatchVariance(info, widths + p, k, reference); });
    return matches.Finish();
}

bool SlideGuardRowsByEdges(KJQIFragmentDecoder& decoder, DecodeFragmentInfo& info, int* widths, int count, int origin,
                           int step, const OnedPattern* rows, int rowCount, std::vector<OnedPattern>& found)
{
    if (rows == nullptr || rowCount <= 0 || widths == nullptr || step == 0)
        return false;
    // The leading elements all rows share, when they share their size and width sum.
    const int k = rows[0].elementCount;
    bool alike = k > 0 && k <= OnedPattern::kMaxElements && rows[0].refPattern != nullptr &&
                 FormatOf(info) == BF_CODE_128 && !(info.formatInfo != nullptr && info.formatInfo->deblurred);
    int shared = k;
    for (int r = 1; r < rowCount && alike; ++r) {
        const int* a = rows[0].refPattern;
        const int* b = rows[r].refPattern;
        alike = rows[r].elementCount == k && b != nullptr && std::accumulate(a, a + k, 0) == std::accumulate(b, b + k, 0);
        int same = 0;
        while (alike && same < shared && a[same] == b[same])
            ++same;
        shared = same;
    }
    // Module and verdict of the first positions, as the first row slides: a
    // verdict of 1 fails for all rows, and every row of the same width sum
    // measures the same module there.
    constexpr int kKnownPositions = 256;
    signed char fails[kKnownPositions];
    float modules[kKnownPositions];
    const int start = step < 0 ? origin - (k - 1) : origin;
    const PatternFormatInfo* f = info.formatInfo;
    const bool skipping = alike && shared >= 2 && k >= 3 && f != nullptr;
    if (skipping)
        SlideEdgeModules(*f, widths, count, start, step, k, rows[0].refPattern, shared - 1, modules, fails,
                         kKnownPositions);
    const GuardDistanceScore distanceScore(info, count);
    bool any = false;
    for (int r = 0; r < rowCount; ++r) {
        if (!skipping) {
            OnedPattern guard = rows[r];
            any = decoder.StartEndPatternMatch(info, widths, count, origin, &guard, found, step) || any;
            continue;
        }
        const OnedPattern& guard = rows[r];
        SlideMatches matches(found, guard, k);
        int slot = 0;
        for (int p = start; p >= 0 && p <= count - k; p += step, ++slot) {
            const bool known = slot < kKnownPositions;
            if (known && (fails[slot] || modules[slot] <= 0.0f))
                continue;
            const int s = known ? EdgeScoreAtModule(*f, modules[slot], widths + p, k, guard.refPattern)
                                : decoder.patternMatchVarianceByEdges(info, widths + p, k, guard.refPattern);
            if (s <= 0)
                continue;
            const int matchScore = std::min(s, 100);
            matches.Add(p, matchScore, distanceScore(matchScore, std::abs(p - start)));
        }
        any = matches.Finish() || any;
    }
    return any;
}

bool KJQIFragmentDecoder::PatternMatch(DecodeFragmentInfo& info, int* widths, int count, int start,
                                       OnedPattern* pattern, std::vector<OnedPattern>& found, int step)
{
    return SlideReference(info, widths, count, start, pattern, found, step, false);
}

bool KJQIFragmentDecoder::StartEndPatternMatch(DecodeFragmentInfo& info, int* widths, int count, int start,
                                               OnedPattern* pattern, std::vector<OnedPattern>& found, int step)
{
    return SlideReference(info, widths, count, start, pattern, found, step, true);
}

bool KJQIFragmentDecoder::DeblurPatternMatch(DecodeFragmentInfo& info, int* widths, int* barWidths, int count,
                                             int start, OnedPattern* pattern, std::vector<OnedPattern>& found,
                                             int step, bool isStartStop)
{
    if (pattern == nullptr || pattern->refPattern == nullptr || widths == nullptr || step == 0)
        return false;
    const int k = pattern->elementCount;
    if (k <= 0 || k > OnedPattern::kMaxElements)
        return false;
    PatternFormatInfo* f = info.formatInfo;
    const bool backward = step < 0;
    if (backward)
        start -= k - 1;
    const std::uint64_t format = FormatOf(info);
    const bool code128 = format == BF_CODE_128 && f != nullptr && f->deblurred;
    const bool rescore = f != nullptr && f->deblurred && !f->estimateModule && format != BF_CODE_128 &&
                         f->fixedWidthMode == 0 && barWidths != nullptr;
    SlideMatches matches(found, *pattern, k);
    const GuardDistanceScore distanceScore(info, count);
    for (int p = start; p >= 0 && p <= count - k; p += step) {
        int s = 0;
        if (code128) {
            if (isStartStop) {
                const bool flipped = backward != f->barsReversed;
                const int span = BarSpan(info.bars, p, p + k - 1, flipped);
                if (span > 0)
                    f->deblurModuleSize = span / (backward ? 13 : 11);  // span is in tenths
            }
            const int runs = patternMatchVariance(info, widths + p, k, pattern->refPattern);
            const int edges = barWidths != nullptr
                                  ? patternMatchVarianceByEdges(info, barWidths + p, k, pattern->refPattern)
                                  : 0;
            s = static_cast<int>(0.5f * runs + 0.5f * edges);
        } else {
            s = patternMatchVariance(info, widths + p, k, pattern->refPattern);
        }
        if (s <= 0)
            continue;
        if (rescore) {
            f->exactOnce = true;
            s = patternMatchVariance(info, barWidths + p, k, pattern->refPattern);
            f->exactOnce = false;
        }
        const int matchScore = std::min(s, 100);
        matches.Add(p, matchScore, isStartStop ? distanceScore(matchScore, std::abs(p - start)) : matchScore);
    }
    return matches.Finish();
}

}  // namespace kjq
}  // namespace veltrosan
