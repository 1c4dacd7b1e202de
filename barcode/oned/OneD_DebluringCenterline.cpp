/*
 * Places the centre and edges of each segment, decides whether the code uses only two element
 * widths, and evens out borders between neighbours. initCenterline turns measured widths into
 * counts, centres and edges, which the later width and character corrections build on. The border
 * methods then work on one of two separate descriptions of a segment: the pixel borders startPos
 * and endPos, or the finer leftEdge and rightEdge. Even indexes are bars, and the last segment
 * only closes the list, so it is not measured.
 */
#include <algorithm>
#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "oned/OneD_Debluring.h"

// Centre lines and edges of the segments, the two-width test and the
// border corrections between neighbours.
namespace veltrosan {
namespace kjq {

namespace {

// The cast drops the fraction toward zero, so half is first added away from zero: 2.5 gives 3 and
// -2.5 gives -3.
int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5);
}

}  // namespace

// Segments are handled from left to right because each search starts no earlier than the centre
// just stored for the one before. fromBorders measures from the pixel borders; otherwise the
// present edges are used, corrected by blackWhiteAmend.
void OneD_Debluring::initCenterline(bool wideNarrow, bool fromBorders)
{
    const int n = static_cast<int>(segments.size());
    for (int i = 0; i + 1 < n; ++i) {
        Bar& b = segments[static_cast<size_t>(i)];
        if (b.sizeFixed)
            continue;
        const bool isBar = i % 2 == 0;
        const double m = b.moduleSize;
        const float width = fromBorders
                                ? CalcSegWidthByMG(b, isBar, true)
                                : CalcSegWidthByBWAmendVal(isBar, static_cast<float>(b.rightEdge - b.leftEdge),
                                                           blackWhiteAmend);
        const int k = CalcSegmentBarSize(b, width, static_cast<float>(m), wideNarrow, isBar);
        double low = fromBorders ? b.startPos - m / 2.0 : b.leftEdge - m / 2.0;
        double high = fromBorders ? b.startPos + m / 2.0 : b.rightEdge + m / 2.0;
        if (i > 0)
            low = std::max(low, segments[static_cast<size_t>(i - 1)].centerPos);
        const Bar& next = segments[static_cast<size_t>(i + 1)];
        // The upper limit leaves room for k modules before the middle of the next segment, yet
        // stays at least one pixel above low so the range is never empty.
        high = std::max(std::min(high, (next.startPos + next.endPos) / 2 - k * m), low + 1.0);
        const double c = findBarCenter(m, k, low, high, isBar);
        b.centerPos = c;
        // The failed result stays in centerPos, while the edges and meanLevel keep their former
        // values.
        if (c <= 0.0)
            continue;
        double h = k;
        // A width more than 0.4 modules off its count moves the edges by half a module in all.
        // With k 2, m 4 and width 10 the excess 2 is above 1.6, so the edges lie 5 pixels from the
        // centre instead of 4.
        if (k * m - width > 0.4 * m)
            h -= 0.5;
        else if (width - k * m > 0.4 * m)
            h += 0.5;
        b.leftEdge = c - h * m / 2.0;
        b.rightEdge = c + h * m / 2.0;
        b.meanLevel = GetSegmentHistAverVal(static_cast<int>(b.leftEdge), static_cast<int>(b.rightEdge));
    }
    // The closing segment gets 5, a count above the 4 modules that the corrections allow an
    // element.
    if (n > 0)
        segments.back().computedBarSize = 5;
}

// Each candidate votes for two modules or for more. checkLevels adds two level tests, of which the
// first can reject the code at once.
bool OneD_Debluring::IsWideNarrowFormat(bool checkLevels)
{
    if (codeArea && (codeArea->formatContainer.locatedType & LBF_GS1_DATABAR))
        return false;
    const int n = static_cast<int>(segments.size());
    if (n < 2)
        return false;
    const float range = maxPeakLevel - minValleyLevel;
    float wide[2] = {-1.0f, -1.0f};
    if (checkLevels) {
        if (!barLevels.empty()) {
            const float lo = barLevels.front().second;
            const float middle = lo + (barLevels.back().second - lo) / 2.0f;
            int narrowest = 1 << 30;
            int widest = -1;
            for (int i = 0; i + 1 < n; ++i) {
                const Bar& b = segments[static_cast<size_t>(i)];
                // Only dark bars that cannot be a single module count here. In a two-width code
                // they would all be wide, so widths differing by more than a module, such as 8 and
                // 13 at m 4, rule it out.
                if (b.peakLevel <= middle || b.barSize == 1 || b.altBarSize == 1)
                    continue;
                const int w = b.endPos - b.startPos + 1;
                narrowest = std::min(narrowest, w);
                widest = std::max(widest, w);
            }
            if (widest >= 0 && widest - narrowest > segments[0].moduleSize)
                return false;
        }
        // Wide and two-module elements of a two-width code reach one level.
        bool levelsAgree = false;
        // Parity 0 gathers the bars, parity 1 the spaces. A mean of -1 marks a group without
        // members, which then cannot agree.
        for (int parity = 0; parity < 2; ++parity) {
            double wideSum = 0.0, twoSum = 0.0;
            int wideCount = 0, twoCount = 0;
            for (int i = parity; i + 1 < n; i += 2) {
                const Bar& b = segments[static_cast<size_t>(i)];
                if (b.barSize > 2 || b.altBarSize > 2) {
                    wideSum += b.peakLevel;
                    ++wideCount;
                }
                if (IsBarResultUnique(b) && b.barSize == 2) {
                    twoSum += b.peakLevel;
                    ++twoCount;
                }
            }
            const float w = wideCount ? static_cast<float>(wideSum / wideCount) : -1.0f;
            const float t = twoCount ? static_cast<float>(twoSum / twoCount) : -1.0f;
            wide[parity] = w;
            const bool close = w >= 0.0f && t >= 0.0f && std::fabs(t - w) < 0.08f * range;
            if (close && (parity == 0 ? t > 0.9f * w : t < 1.1f * w))
                levelsAgree = true;
        }
        // From here on the flag means that the levels agreed for bars or spaces, which lets a
        // count of 2 be voted wide below.
        checkLevels = levelsAgree;
    }
    int twoTally = 0;
    int wideTally = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const Bar& b = segments[static_cast<size_t>(i)];
        const bool isBar = i % 2 == 0;
        bool voteWide = false;
        if (checkLevels && i > 0 && IsBarResultUnique(b) && b.barSize == 2 &&
            (isBar ? b.peakLevel > 0.9f * wide[0] : b.peakLevel < 1.1f * wide[1])) {
            const Bar& prev = segments[static_cast<size_t>(i - 1)];
            const Bar& next = segments[static_cast<size_t>(i + 1)];
            if (IsBarResultUnique(prev) && (IsBarResultUnique(next) || i + 2 == n)) {
                const double g = next.leftEdge - prev.rightEdge;
                const double c = b.rightEdge - b.leftEdge;
                // The gap between the neighbours must be over half a module wider than the element
                // itself and count as something other than 2. At m 4 a gap of 11 around a width of
                // 8 is 0.75 modules more.
                if (g > c && (g - c) / b.moduleSize > 0.5 &&
                    GetSegmentBarSize(static_cast<float>(g), static_cast<float>(b.moduleSize), false,
                                      isBar ? maxBarModules : maxSpaceModules) != 2)
                    voteWide = true;
            }
        }
        // An element with candidates 2 and 3 votes once on each side; counts of 1 and 0 do not
        // vote, unless voteWide is set.
        for (int v : {b.barSize, b.altBarSize}) {
            if (v == 2 && !voteWide)
                ++twoTally;
            else if (v > 2 || (voteWide && v > 0))
                ++wideTally;
        }
    }
    // Wide votes must also exceed a quarter of the list, so 44 segments need at least 12.
    return twoTally < wideTally && wideTally > 0.25 * n;
}

void OneD_Debluring::AdjustSegLeftRightMGByModuleSize()
{
    const int n = static_cast<int>(segments.size());
    for (int i = 1; i < n - 2; ++i) {
        Bar& b = segments[static_cast<size_t>(i)];
        Bar& prev = segments[static_cast<size_t>(i - 1)];
        Bar& next = segments[static_cast<size_t>(i + 1)];
        const double m = b.moduleSize;
        const int w = static_cast<int>(CalcSegWidthByMG(b, i % 2 == 0, true));
        if (w > 0.6 * m)
            continue;
        const int wl = static_cast<int>(CalcSegWidthByMG(prev, (i - 1) % 2 == 0, true));
        const int wr = static_cast<int>(CalcSegWidthByMG(next, (i + 1) % 2 == 0, true));
        // Both widths must be positive, as their sum divides the missing width below.
        if (wl <= 0 || wr <= 0)
            continue;
        // A thin segment borrows its missing width from both neighbours.
        const double missing = m - w;
        // The wider neighbour gives more: at m 10 a width of 4 lacks 6, and neighbours of 20 and
        // 10 give 4 and 2. A neighbour that would keep less than half a module gives nothing.
        const double fromLeft = static_cast<double>(wl) / (wl + wr) * missing;
        if (wl - fromLeft >= 0.5 * m)
            prev.endPos -= RoundHalfAway(fromLeft);
        const double fromRight = static_cast<double>(wr) / (wl + wr) * missing;
        if (wr - fromRight >= 0.5 * m)
            next.startPos += RoundHalfAway(fromRight);
        b.startPos = prev.endPos;
        b.endPos = next.startPos;
    }
}

void OneD_Debluring::AdjustBarSegmentCenterDelta()
{
    const int n = static_cast<int>(segments.size());
    if (!profile || n < 2)
        return;
    const double* p = profile->data();
    // Softer edges allow a larger shift: steepness 100 gives 0.4 and a strength of 0.24, while
    // steepness 50 gives 0.9, whose 1.215 is capped at 0.9.
    const double soft = (100.0 - edgeSteepness) / 100.0 + 0.4;
    const double strength = std::min(1.5 * soft * soft, 0.9);
    const double levelRange = std::fabs(minValleyLevel - maxPeakLevel);
    auto mean = [&](double from, double to) {
        const int a = std::max(0, static_cast<int>(std::ceil(std::min(from, to))));
        const int b = std::min(profileLength - 1, static_cast<int>(std::max(from, to)));
        double sum = 0.0;
        for (int x = a; x <= b; ++x)
            sum += p[x];
        return b >= a ? sum / (b - a + 1) : 0.0;
    };
    for (int i = 0; i + 1 < n; ++i) {
        Bar& b = segments[static_cast<size_t>(i)];
        if (!b.centerAdjustPending)
            continue;
        // Cleared before the tests below, so a skipped segment is not taken up again by a later
        // call.
        b.centerAdjustPending = false;
        const double m = b.moduleSize;
        const double left = mean(b.leftEdge - m, std::trunc(b.leftEdge));
        const double right = mean(std::trunc(b.rightEdge), b.rightEdge + m);
        if (std::fabs(right - left) <= 8.0)
            continue;
        double w = 1.0;
        if (b.barSize > 0 && b.altBarSize > 0)
            w = (b.barSize + b.altBarSize) / 2.0;
        else if (b.barSize > 0)
            w = b.barSize;
        else if (b.altBarSize > 0)
            w = b.altBarSize;
        double a = 1.0;
        if (i > 0 && i + 2 < n) {
            // A level range of 0 gives no reference to weigh the neighbours by.
            if (levelRange <= 0.0)
                continue;
            const double dp = std::fabs(b.peakLevel - segments[static_cast<size_t>(i - 1)].peakLevel);
            const double dn = std::fabs(b.peakLevel - segments[static_cast<size_t>(i + 1)].peakLevel);
            // The less a segment stands out from its closer neighbour in level, the further it may
            // move: a difference of 50 in a range of 200 gives 0.825.
            a = 1.1 * (1.0 - std::min(dp, dn) / levelRange);
        }
        const bool isBar = i % 2 == 0;
        const double base = isBar ? std::min(left, right) - maxPeakLevel : std::max(left, right) - minValleyLevel;
        if (std::fabs(base) <= 0.0)
            continue;
        // A bar moves away from the side with the higher mean and a space toward it. With means
        // 100 and 60, maxPeakLevel 200, strength 0.24 and a, w at 1, a bar at m 4 moves right by
        // 40 / 140 * 0.24 * 4, about 0.27 pixels.
        double sign = isBar ? -1.0 : 1.0;
        if (left > right)
            sign = -sign;
        const double shift = sign * a * (std::fabs(right - left) / std::fabs(base) * strength / w) * m;
        b.leftEdge += shift;
        b.rightEdge += shift;
    }
}

void OneD_Debluring::AmendSegmentsSpaceAndDuplicated()
{
    const int n = static_cast<int>(segments.size());
    for (int i = 0; i + 2 < n; ++i) {
        Bar& b = segments[static_cast<size_t>(i)];
        // An empty segment, whose end lies one before its start, has no border of its own to share
        // with the next one.
        if (b.endPos - b.startPos == -1)
            continue;
        Bar& next = segments[static_cast<size_t>(i + 1)];
        // Gap and overlap are split alike: edges at 20 and 23 both become 21.5.
        const double border = (b.rightEdge + next.leftEdge) / 2.0;
        b.rightEdge = border;
        next.leftEdge = border;
    }
}

void OneD_Debluring::SegAddCandiValAsFirst(std::vector<Bar>& bars, int i, int value) const
{
    Bar& b = bars[static_cast<size_t>(i)];
    // The order matters: the first candidate must move to second place before the new value
    // replaces it. computedBarSize follows, since later steps read the count from there.
    b.SetSecond(b.First());
    b.SetFirst({value, CalcSegWidthByMG(b, i % 2 == 0, false)});
    b.computedBarSize = value;
}

int OneD_Debluring::GetBarSegSmallerCandiBarSize(const Bar& segment)
{
    // A first count outside 1 to 4 is treated as 5, so a valid second one wins over it; with
    // neither the result is 5.
    const int a = segment.barSize >= 1 && segment.barSize <= 4 ? segment.barSize : 5;
    return segment.altBarSize > 0 && segment.altBarSize < a ? segment.altBarSize : a;
}

}  // namespace kjq
}  // namespace veltrosan
