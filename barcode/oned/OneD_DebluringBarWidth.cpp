/*
 * Settles how many modules each bar and space holds, on a list where even indexes are bars, odd
 * ones spaces, and the last entry is a closing segment that the loops leave out. Grey statistics
 * and level rules give the first counts; the edges are then re-centred, the spans recounted
 * against their neighbours, and doubtful widths get a second candidate. The stages edit the shared
 * segments in place, so each one works on the edges and counts left by the stage before, and their
 * order matters.
 */
#include <algorithm>
#include <cmath>

#include "oned/OneD_Debluring.h"

// The pass after the local rules: grey statistics, re-centring of the
// segments and second candidates where the widths are ambiguous.
namespace veltrosan {
namespace kjq {

namespace {

// A count of 0 stands for no candidate, so two positive counts mean the choice is still open.
bool Ambiguous(const Bar& b)
{
    return b.barSize > 0 && b.altBarSize > 0;
}

void SetFirst(Bar& b, int count, double lo, double hi)
{
    // The old first candidate must be saved before it is overwritten; the former second one is
    // lost. centerPos is not touched, so only the edges follow the new span.
    b.altBarSize = b.barSize;
    b.altWidth = b.width;
    b.barSize = count;
    b.width = static_cast<float>(hi - lo);
    b.leftEdge = lo;
    b.rightEdge = hi;
}

}  // namespace

// With deblurType 3 all work on the edges is skipped, and with wideNarrow the last loop adds no
// second candidates.
void OneD_Debluring::initBarWidth(bool wideNarrow)
{
    if (segments.empty())
        return;
    StatsticBlackWhiteSegmentPeakVals();
    barSizes234Similar = false;
    for (Bar& b : segments)
        b.lastSizeChange = 0;
    float one[2] = {-1.0f, -1.0f};
    float two[2] = {-1.0f, -1.0f};
    const size_t before = segments.size();
    AdjustSegBarSizeByStatisticGrayHeight(segments, wideNarrow, one, two);
    // A changed list length makes the statistics stale, so they are taken again and the level rule
    // runs once more on the new list.
    if (segments.size() != before) {
        StatsticBlackWhiteSegmentPeakVals();
        AdjustSegBarSizeByStatisticGrayHeight(segments, wideNarrow, one, two);
    }

    const int n = static_cast<int>(segments.size());
    auto at = [&](int i) -> Bar& { return segments[static_cast<size_t>(i)]; };
    auto limit = [&](int i) { return i % 2 == 0 ? maxBarModules : maxSpaceModules; };
    if (deblurType != 3) {
        for (int i = 0; i + 1 < n; ++i) {
            Bar& b = at(i);
            if (!IsBarResultUnique(b) || b.sizeFixed)
                continue;
            const double m = b.moduleSize;
            const int k = b.barSize;
            // The search moves the left edge by half a module at most, and the right edge should
            // not pass the middle of the next segment. With m 4, k 2 and leftEdge 20 the range is
            // 18 to 22; a next segment from 26 to 30 has its middle at 28, and 28 - 8 cuts the
            // range to 18 to 20.
            double low = b.leftEdge - m / 2.0;
            double high = b.leftEdge + m / 2.0;
            if (i > 0) {
                const Bar& p = at(i - 1);
                low = std::max({low, static_cast<double>((p.startPos + p.endPos) / 2), (p.leftEdge + p.rightEdge) / 2.0});
            }
            const Bar& next = at(i + 1);
            high = std::max(std::min(high, (next.startPos + next.endPos) / 2 - k * m), low + 1.0);
            const double c = findBarCenter(m, k, low, high, i % 2 == 0);
            if (c < 0.0)
                continue;
            b.computedBarSize = k;
            // AdjustBarSegmentCenterDelta takes up this flag after the loop and shifts only the
            // segments re-centred here.
            b.centerAdjustPending = true;
            b.centerPos = c;
            b.leftEdge = c - k * m / 2.0;
            b.rightEdge = c + k * m / 2.0;
        }
        AdjustBarSegmentCenterDelta();

        for (int i = 0; i + 1 < n; ++i) {
            Bar& b = at(i);
            if (!IsBarResultUnique(b) || !(b.sizeTooLarge || b.sizeTooSmall))
                continue;
            const bool hasPrev = i > 0;
            const bool hasNext = i + 2 < n;
            const double own = b.rightEdge - b.leftEdge;
            double lo = b.leftEdge;
            double hi = b.rightEdge;
            bool wanted = false;
            // A segment marked too large may only shrink to its neighbours' facing edges, one
            // marked too small may only grow to them. With both marks the span ends exactly on
            // those edges.
            if (b.sizeTooLarge) {
                if (hasPrev)
                    lo = std::max(lo, at(i - 1).rightEdge);
                if (hasNext)
                    hi = std::min(hi, at(i + 1).leftEdge);
                wanted = hi - lo < own;
            }
            if (b.sizeTooSmall) {
                if (hasPrev)
                    lo = std::min(lo, at(i - 1).rightEdge);
                if (hasNext)
                    hi = std::max(hi, at(i + 1).leftEdge);
                wanted = wanted || hi - lo > own;
            }
            if (!wanted)
                continue;
            const int count = CalcSegmentBarSize(b, static_cast<float>(hi - lo), static_cast<float>(b.moduleSize),
                                                 wideNarrow, i % 2 == 0);
            if (count != b.barSize)
                SetFirst(b, count, lo, hi);
        }

        for (int i = 1; i + 2 < n; ++i) {
            Bar& b = at(i);
            if (!Ambiguous(b) || !IsBarResultUnique(at(i - 1)) || !IsBarResultUnique(at(i + 1)))
                continue;
            const double m = b.moduleSize;
            b.leftEdge = at(i - 1).rightEdge;
            b.rightEdge = at(i + 1).leftEdge;
            const int k = CalcSegmentBarSize(b, static_cast<float>(b.rightEdge - b.leftEdge), static_cast<float>(m),
                                             wideNarrow, i % 2 == 0);
            // Distance from a whole count, in modules. With m 4 a gap of 10 counted as 2 leaves
            // 0.5 and stays ambiguous; a gap of 9 leaves 0.25 and goes on to settle on 2.
            const double f = std::fabs((b.rightEdge - b.leftEdge) - k * m) / m;
            if (f >= 0.4 && f <= 0.6)
                continue;
            const double c = findBarCenter(m, k, b.leftEdge - m / 2.0, b.leftEdge + m / 2.0, i % 2 == 0);
            if (c < 0.0)
                continue;
            b.centerPos = c;
            b.leftEdge = c - k * m / 2.0;
            b.rightEdge = c + k * m / 2.0;
            b.barSize = k;
            b.width = static_cast<float>(b.rightEdge - b.leftEdge);
            b.altBarSize = 0;
            b.altWidth = 0.0f;
        }

        // Short elements at full darkness or lightness are wider than counted.
        const float dark = LevelAtQuantile(barLevels, 0.8f, 255.0f);
        const float light = LevelAtQuantile(spaceLevels, 0.3f, 0.0f);
        for (int i = 0; i + 1 < n; ++i) {
            Bar& b = at(i);
            if (!IsBarResultUnique(b))
                continue;
            const bool isBar = i % 2 == 0;
            const bool hasPrev = i > 0;
            const bool hasNext = i + 2 < n;
            const float v = b.peakLevel;
            const int k = b.barSize;
            const double m = b.moduleSize;
            // Levels rise with darkness, so a strong bar lies above its limit and a strong space
            // below. Only counts under 3 qualify, as the aim is to let them grow.
            const bool strong = isBar ? k < 3 && v > dark && (k != 2 || !barSizes234Similar)
                                      : k < 3 && v < light && b.lastSizeChange != -1;
            const bool prevChanged = hasPrev && at(i - 1).lastSizeChange != 0;
            const bool nextChanged = hasNext && at(i + 1).lastSizeChange != 0;
            if (!strong && !prevChanged && !nextChanged)
                continue;
            const double lo0 = prevChanged ? at(i - 1).rightEdge : b.leftEdge;
            const double hi0 = nextChanged ? at(i + 1).leftEdge : b.rightEdge;
            int result = -1;
            double lo = lo0, hi = hi0;
            // A strong element gets a second, wider try when the first yields no new count; the
            // others get one try on the edges of changed neighbours.
            for (int attempt = 0; attempt < (strong ? 2 : 1) && result < 1; ++attempt) {
                lo = lo0;
                hi = hi0;
                if (strong) {
                    if (hasPrev)
                        lo = std::min(lo, at(i - 1).rightEdge);
                    if (hasNext)
                        hi = std::max(hi, at(i + 1).leftEdge);
                    if (attempt == 1) {
                        auto excess = [&](const Bar& o) {
                            // Half of what an ambiguous neighbour has beyond its smaller candidate
                            // is claimed: 6 pixels with candidates 1 and 2 at m 4 leave 2 over, so
                            // 1 is taken.
                            const double e = (o.rightEdge - o.leftEdge) - GetBarSegSmallerCandiBarSize(o) * o.moduleSize;
                            return Ambiguous(o) && e > 0.0 ? e / 2.0 : 0.0;
                        };
                        if (hasPrev)
                            lo -= excess(at(i - 1));
                        if (hasNext)
                            hi += excess(at(i + 1));
                    }
                    lo = std::min(lo, static_cast<double>(b.startPos));
                    hi = std::max(hi, static_cast<double>(b.endPos + 1));
                }
                const int count = GetSegmentBarSize(static_cast<float>(hi - lo), static_cast<float>(m), wideNarrow,
                                                    limit(i));
                if (count != k) {
                    result = count;
                    continue;
                }
                const double d = k * m - (hi - lo);
                // An unchanged count still moves when the span is about half a module off: k 2 at
                // m 4 over 10 pixels gives 3. A strong element never shrinks this way.
                if (std::fabs(d) / m <= 0.4 || std::fabs(d) / m >= 0.6)
                    continue;
                const int candidate = d > 0.0 ? k - 1 : k + 1;
                if (candidate >= 1 && candidate <= 4 && (candidate >= k || !strong))
                    result = candidate;
            }
            if (result < 1)
                continue;
            const float b1 = isBar ? one[0] : one[1];
            const float b2 = isBar ? two[0] : two[1];
            auto darker = [&](float ref) { return isBar ? v >= ref : v <= ref; };
            auto fainter = [&](float ref) { return isBar ? v <= ref : v >= ref; };
            // Width alone does not decide: the level has to agree with the direction of the
            // change, judged against the references filled by the level rule.
            if (k == 1 && result > 1 && !darker(b1))
                continue;
            if (k == 2 && result < 2 && !fainter(b2))
                continue;
            if (k == 2 && result > 2 && !strong && !darker(b2))
                continue;
            if (k == 3 && result > 3 && !darker(b2))
                continue;
            SetFirst(b, result, lo, hi);
        }
    }

    if (wideNarrow)
        return;
    for (int i = 0; i + 1 < n; ++i) {
        Bar& b = at(i);
        if (b.sizeFixed || b.formatMatchState == 1)
            continue;
        const float pixels = static_cast<float>(b.endPos - b.startPos + 1);
        // With m 4 a count of 3 over 15 pixels exceeds 14, so 4 is kept as an alternative.
        if (IsBarResultUnique(b) && b.barSize == 3 && pixels > 3.5 * b.moduleSize) {
            b.altBarSize = 4;
            b.altWidth = pixels;
        }
        // Asked again because a second candidate may just have been added; a count of 1 is left
        // alone, as 0 is no candidate.
        if (!IsBarResultUnique(b) || b.barSize - 1 <= 0)
            continue;
        const double w = b.rightEdge - b.leftEdge;
        // An overlap of more than 30 percent suggests the count is one too high: at width 12 a
        // neighbour reaching 4 pixels in passes the limit of 3.6.
        const bool overlapsPrev = i > 0 && at(i - 1).rightEdge - b.leftEdge > 0.3 * w;
        const bool overlapsNext = i + 2 < n && b.rightEdge - at(i + 1).leftEdge > 0.3 * w;
        if (overlapsPrev || overlapsNext) {
            b.altBarSize = b.barSize - 1;
            b.altWidth = static_cast<float>(w);
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
