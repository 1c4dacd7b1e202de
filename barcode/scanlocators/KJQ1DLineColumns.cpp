// The PDF417 column test: codeword columns all start at the same place, so
// their boundaries show as straight full-height edges at equal spacing.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "scanlocators/KJQ1DLineLocator.h"

namespace veltrosan {
namespace kjq {

namespace {

using Group = std::pair<int, float>;  // start line index, width

// Share of the span the equal columns must cover. A lone column is the data
// column of a one-column MicroPDF417, 17 of its 38 modules (0.447): against
// the general share it would pass or fail on a pixel of the measured span.
constexpr float kColumnCoverage = 0.45f;
constexpr float kLoneColumnCoverage = 0.40f;

// The order is strict, so with stable_sort groups of equal width keep their left to right order
// and the median pick stays repeatable.
bool CmpByValue2LargeToSmall(const Group& a, const Group& b)
{
    return a.second > b.second;
}

// The tolerance is relative and open at both ends: a median of 40 accepts widths above 36 and
// below 44. A median of zero matches nothing, since the division gives infinity or NaN and the
// comparison fails.
bool Close(float v, float median)
{
    return std::fabs(v - median) / median < 0.1f;
}

// The run of groups around the median within 10 % of its width.
struct ColumnRun {
    // Total width of the accepted groups, the median included; callers hold it against the span.
    // The accepted positions are the open interval between lo and hi.
    float sum = 0.0f;
    int lo = -1;  // first failing position below the median
    int hi = 0;   // first failing position above it

    // Needs a non-empty list sorted wide to narrow, so that a walk from the median can stop at the
    // first misfit in either direction. Widths 60, 42, 40, 38, 12 have their median 40 at position
    // 2 and give lo = 0, hi = 4 and sum = 120. The four reference results are overwritten,
    // whatever an earlier attempt left in them.
    void Grow(const std::vector<Group>& groups, float& wide, float& narrow, int& first, int& last)
    {
        const int m = static_cast<int>(groups.size());
        const int w = (m - 1) / 2;
        const float median = groups[static_cast<std::size_t>(w)].second;
        wide = narrow = median;
        first = last = groups[static_cast<std::size_t>(w)].first;
        sum = median;
        auto take = [&](int p) {
            const Group& g = groups[static_cast<std::size_t>(p)];
            if (!Close(g.second, median))
                return false;
            Widen(g.first, g.second, wide, narrow, first, last);
            sum += g.second;
            return true;
        };
        hi = w + 1;
        while (hi < m && take(hi))
            ++hi;
        lo = w - 1;
        while (lo >= 0 && take(lo))
            --lo;
    }

    // The else branches suffice because narrow <= wide and first <= last hold from the start: one
    // value cannot pass both ends.
    static void Widen(int start, float v, float& wide, float& narrow, int& first, int& last)
    {
        if (v > wide)
            wide = v;
        else if (v < narrow)
            narrow = v;
        if (start < first)
            first = start;
        else if (start > last)
            last = start;
    }
};

// Drops groups narrower than limit from the narrow end of a sorted list.
void DropNarrow(std::vector<Group>& groups, float limit)
{
    while (!groups.empty() && groups.back().second < limit)
        groups.pop_back();
}

// Reads the stored isGoodLine flags, so the grouping in JudgeIsPdf417ByGroupDistance has to run
// first. Returns -1 when no good line follows.
int FirstGoodAfter(const std::vector<IdAndDistanceAndDirection>& lines, int i)
{
    for (int j = i + 1; j < static_cast<int>(lines.size()); ++j)
        if (lines[static_cast<std::size_t>(j)].isGoodLine)
            return j;
    return -1;
}

}  // namespace

// Expects lines sorted by position, with distance already holding the gap to the next line; the
// last record's distance is not read. Returns 1 for no columns, or 2 or -2 by the polarity of the
// column boundaries. first and last are then indices into lines of the outer boundaries. After a 1
// the four results may still have been written, so a caller has to discard them.
int KJQ1DLineLocator::JudgeIsPdf417ByGroupDistance(std::vector<IdAndDistanceAndDirection>& lines, float span,
                                                   float& wide, float& narrow, int& first, int& last,
                                                   int seedPixelLength, float seedLength)
{
    const int n = static_cast<int>(lines.size());
    if (n < 2)
        return 1;
    // Stays at 2 up to 164 pixels, then grows by one for each further 55: 165 gives 3.
    const int k = seedPixelLength > 109 ? seedPixelLength / 55 : 2;
    auto good = [&](int i) { return IsOneGoodLine(lines[static_cast<std::size_t>(i)].id, k, k + 1); };
    auto gap = [&](int i) { return lines[static_cast<std::size_t>(i)].distance; };

    std::vector<Group> groups;
    float widest = 0.0f;
    int widestStart = -1;
    lines[0].isGoodLine = good(0);
    int i = lines[0].isGoodLine ? 0 : 1;
    while (i < n - 1) {
        float width = gap(i);
        int next = -1;
        for (int j = i + 1; j < n && next < 0; ++j) {
            lines[static_cast<std::size_t>(j)].isGoodLine = good(j);
            if (lines[static_cast<std::size_t>(j)].isGoodLine)
                next = j;
            else if (j < n - 1)
                width += gap(j);
        }
        // What follows the last good line has no closing boundary and forms no group.
        if (next < 0)
            break;
        groups.emplace_back(i, width);
        if (width > widest) {
            widest = width;
            widestStart = i;
        }
        i = next;
    }
    int m = static_cast<int>(groups.size());
    if (m <= 2)
        return 1;
    // Positions an eighth in from both ends: 24 groups give 3 and 20. They serve first as places
    // in the symbol, then, after sorting, as a wide and a narrow width that a few outliers cannot
    // move.
    const int e = m / 8, f = m - 1 - e;

    bool wideGroups = false;
    int lastWide = -1;
    bool sorted = false;
    if (m >= 21 && e < widestStart && widestStart < f && widest > 0.15f * span) {
        // Looks for wide groups framed by at least six narrow ones at both ends. This needs the
        // groups in their order across the symbol, so it comes before the sort.
        auto isWide = [&](const Group& g) { return g.second > 0.33f * widest; };
        const int fromStart = static_cast<int>(std::find_if(groups.begin(), groups.end(), isWide) - groups.begin());
        const int fromEnd = static_cast<int>(std::find_if(groups.rbegin(), groups.rend(), isWide) - groups.rbegin());
        if (fromStart >= 6 && fromEnd >= 6) {
            std::stable_sort(groups.begin(), groups.end(), CmpByValue2LargeToSmall);
            sorted = true;
            float sum = groups[0].second;
            lastWide = 0;
            // Sums the groups within 80 % of the widest; lastWide is a position in the sorted
            // list, not a line index.
            for (int p = 1; p < m && groups[static_cast<std::size_t>(p)].second >= 0.8f * widest; ++p) {
                sum += groups[static_cast<std::size_t>(p)].second;
                lastWide = p;
            }
            wideGroups = sum > 0.4f * span;
        }
    }
    if (!sorted)
        std::stable_sort(groups.begin(), groups.end(), CmpByValue2LargeToSmall);

    const float s = groups[static_cast<std::size_t>(f)].second + 1;
    const float b = groups[static_cast<std::size_t>(e)].second + 1;
    // Many narrow bar groups would pull the median away from the columns, so they go when the two
    // ends of the list differ enough. Widths 50, 48, 47, 46, 6, 5, 4, 4, 4 compare 49 with 9 * 5
    // and drop what is below 40: the median becomes 48 instead of 6.
    if (b > (m > 10 ? 10 : 9) * s) {
        DropNarrow(groups, (m > 10 ? 10 : 8) * s);
        // The added pixel can put the limit just above the widest group, so the list may end up
        // empty.
        if (groups.empty())
            return 1;
    }
    m = static_cast<int>(groups.size());
    const float median = groups[static_cast<std::size_t>((m - 1) / 2)].second;
    // Columns narrower than an eighth of the seed's length are not tried here; only the wide group
    // check below can still accept them.
    if (seedLength <= 8 * median) {
        ColumnRun run;
        run.Grow(groups, wide, narrow, first, last);
        if (run.sum >= 0.25f * span) {
            std::set<int> boundaries;
            for (int p = run.lo + 1; p < run.hi; ++p) {
                const int start = groups[static_cast<std::size_t>(p)].first;
                boundaries.insert(start);
                const int next = FirstGoodAfter(lines, start);
                if (next >= 0)
                    boundaries.insert(next);
            }
            const int total = static_cast<int>(boundaries.size());
            int trailing = 0;
            for (int index : boundaries)
                trailing += lines[static_cast<std::size_t>(index)].direction ? 1 : 0;
            // Columns begin with the same kind of edge, so at most a tenth may differ. The limit
            // is truncated: below ten boundaries a single odd one rejects the group, twenty allow
            // two.
            if (std::min(trailing, total - trailing) > static_cast<int>(0.1f * static_cast<float>(total)))
                return 1;
            // Set ahead of the coverage test, so it stays true even if that test returns 1.
            // IsPdf417Group restores it after its trial run for this reason.
            if (m >= 4)
                m_pdf417ColumnsSeen = true;
            int columns = run.hi - run.lo - 1;
            // Wider groups of two columns whose middle boundary was missed.
            for (int p = 0; p <= run.lo; ++p) {
                // Counts as two columns when half its width fits: beside a median of 40, a group
                // of 81 adds 81 to the sum and 40.5 to the width range. The walk starts at the
                // widest group and ends at the first that does not fit.
                const float h = groups[static_cast<std::size_t>(p)].second / 2;
                if (!Close(h, median))
                    break;
                ColumnRun::Widen(groups[static_cast<std::size_t>(p)].first, h, wide, narrow, first, last);
                run.sum += 2 * h;
                columns += 2;
            }
            if (run.sum <= (columns == 1 ? kLoneColumnCoverage : kColumnCoverage) * span)
                return 1;
            // Until here last is the line where the rightmost column starts; the zone needs the
            // line where it ends.
            for (int j = last + 1; j < n; ++j)
                if (IsOneGoodLine(lines[static_cast<std::size_t>(j)].id, k, k + 1)) {
                    last = j;
                    break;
                }
            return trailing >= total / 2 ? 2 : -2;
        }
    }
    if (wideGroups) {
        const int result = CheckSuspectedPdf417Groups(groups, lines, span, wide, narrow, first, last, lastWide);
        if (result == 2 || result == -2)
            return result;
    }
    return 1;
}

// Second attempt for groups whose columns are split by edges of the other polarity. The widest
// groups vote on the polarity of a column boundary, then the lines are grouped anew on that
// polarity alone. The size check on lastWide matters because narrow groups may have been dropped
// since it was set.
int KJQ1DLineLocator::CheckSuspectedPdf417Groups(const std::vector<std::pair<int, float>>& groups,
                                                 const std::vector<IdAndDistanceAndDirection>& lines, float span,
                                                 float& wide, float& narrow, int& first, int& last, int lastWide)
{
    const int n = static_cast<int>(lines.size());
    std::set<int> boundaries;
    for (int p = 0; p <= lastWide && p < static_cast<int>(groups.size()); ++p) {
        const int start = groups[static_cast<std::size_t>(p)].first;
        boundaries.insert(start);
        const int next = FirstGoodAfter(lines, start);
        if (next >= 0)
            boundaries.insert(next);
    }
    int trailing = 0;
    for (int index : boundaries)
        trailing += lines[static_cast<std::size_t>(index)].direction ? 1 : 0;
    // A tie counts as true.
    const bool polarity = static_cast<int>(boundaries.size()) - trailing <= trailing;

    // Regroup on the good lines of the reference polarity only.
    auto boundary = [&](int i) {
        const IdAndDistanceAndDirection& l = lines[static_cast<std::size_t>(i)];
        return l.isGoodLine && l.direction == polarity;
    };
    std::vector<Group> regrouped;
    int i = 0;
    while (i < n - 1) {
        if (!boundary(i)) {
            ++i;
            continue;
        }
        // Good lines of the other polarity now add to the width instead of ending the group, which
        // rejoins a column cut by a straight edge inside it.
        float width = lines[static_cast<std::size_t>(i)].distance;
        int next = -1;
        for (int j = i + 1; j < n && next < 0; ++j) {
            if (boundary(j))
                next = j;
            else if (j < n - 1)
                width += lines[static_cast<std::size_t>(j)].distance;
        }
        if (next < 0)
            break;
        regrouped.emplace_back(i, width);
        i = next;
    }
    std::stable_sort(regrouped.begin(), regrouped.end(), CmpByValue2LargeToSmall);
    const int m = static_cast<int>(regrouped.size());
    if (m == 0)
        return 1;
    // Same trimming as in the first attempt, with a factor of 4. If the eighth from the narrow end
    // is 9 wide, the limit is 40.
    const float t = 4 * (regrouped[static_cast<std::size_t>(m - 1 - m / 8)].second + 1);
    if (regrouped[static_cast<std::size_t>(m / 8)].second + 1 > t)
        DropNarrow(regrouped, t);
    if (regrouped.empty())
        return 1;
    // Replaces the width range and the boundary indices of the first attempt.
    ColumnRun run;
    run.Grow(regrouped, wide, narrow, first, last);
    if (run.sum <= kColumnCoverage * span)
        return 1;
    const int next = FirstGoodAfter(lines, last);
    if (next >= 0)
        last = next;
    return polarity ? 2 : -2;
}

}  // namespace kjq
}  // namespace veltrosan
