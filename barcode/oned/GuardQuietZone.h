#pragma once

// What the start and stop search reads beside a guard to tell the code's end,
// with its quiet zone, from a like pattern inside the code or past its zone.
// Inline, as they were beside the search: they are read for every candidate.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "falvex/VT_BinaryImageProbeLine.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

class KJQ_CodeArea;

// How far past the zone's end a guard may reach, in mean modules, when its
// row cannot show its quiet zone.
constexpr float kGuardPastZoneModules = 2.0f;

// Whether p lies strictly between the two edges of the zone a row from
// `from` to `to` crosses, however far it is above or below the zone. A probe
// row may run past the zone's top or bottom edge; for ITF, whose guards recur
// inside its data and whose length is free, bars there beside a guard still
// make it no end of the code.
bool BetweenZoneEnds(const KJQ_CodeArea& area, const VTPoint_<int>& p, const VTPoint_<int>& from,
                     const VTPoint_<int>& to);

// The summed lengths of one range of runs after another, each moved from
// the last by the runs between their ends: a search's candidates lie near
// each other, and sums of integers come out the same however they are taken.
class RangeLengths {
public:
    explicit RangeLengths(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs) : runs_(runs) {}

    long long Sum(int from, int to)
    {
        if (from > to)
            return 0;
        if (from_ > to_ || from > to_ || to < from_) {
            sum_ = 0;
            for (int i = from; i <= to; ++i)
                sum_ += Length(i);
        } else {
            for (; from_ < from; ++from_)
                sum_ -= Length(from_);
            while (from_ > from)
                sum_ += Length(--from_);
            for (; to_ > to; --to_)
                sum_ -= Length(to_);
            while (to_ < to)
                sum_ += Length(++to_);
        }
        from_ = from;
        to_ = to;
        return sum_;
    }

private:
    long long Length(int i) const { return runs_[static_cast<size_t>(i)].length; }

    const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs_;
    int from_ = 0;
    int to_ = -1;  // none summed yet
    long long sum_ = 0;
};

// Whether a guard reaches past the zone's end by more than kGuardPastZoneModules
// while its row ends before showing reach of light beyond it. The crop keeps
// only a margin around the zone; a stop found out there, with no room left
// to see its quiet zone, is more often a pattern of data the zone cut off
// than the code's end.
inline bool GuardPastZoneUnseenQuiet(const KJQ_CodeArea& area,
                                     const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int guardStart,
                                     int guardEnd, bool isStart, const VTPoint_<int>& from, const VTPoint_<int>& to,
                                     float reach, float module, int& zoneTests, RangeLengths& lengths)
{
    const int first = isStart ? 0 : guardEnd + 1;
    const int last = isStart ? guardStart - 1 : static_cast<int>(runs.size()) - 1;
    const long long beyond = lengths.Sum(first, last);
    if (static_cast<float>(beyond) > reach)
        return false;
    VTPoint_<int> outer = isStart ? runs[static_cast<size_t>(guardStart)].startPixel
                                  : runs[static_cast<size_t>(guardEnd)].endPixel;
    // Back towards the code by the allowance.
    const int sense = (to.x >= from.x ? 1 : -1) * (isStart ? 1 : -1);
    outer.x += sense * static_cast<int>(kGuardPastZoneModules * module);
    ++zoneTests;
    return !BetweenZoneEnds(area, outer, from, to);
}

// Whether runs from..to are together wider than r. Summed from the row's
// end inwards (fromLast: from to down), whose outer margin is mostly wide
// enough alone; run lengths are not negative, so a part wider than r decides.
inline bool RunsWiderThan(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int from, int to,
                          bool fromLast, float r)
{
    long long t = 0;
    for (int i = 0; i <= to - from; ++i) {
        t += runs[static_cast<size_t>(fromLast ? to - i : from + i)].length;
        if (static_cast<float>(t) > r)
            return true;
    }
    return false;
}

// Whether a dark run of at least least pixels lies in [from, to].
inline bool HoldsBar(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int from, int to, int least = 1)
{
    for (int i = from; i <= to; ++i)
        if (runs[static_cast<size_t>(i)].color == 255 && runs[static_cast<size_t>(i)].length >= least)
            return true;
    return false;
}

// The shortest of runs from..to.
inline int ShortestRun(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int from, int to)
{
    int shortest = runs[static_cast<size_t>(from)].length;
    for (int i = from + 1; i <= to; ++i)
        shortest = std::min(shortest, runs[static_cast<size_t>(i)].length);
    return shortest;
}

// Whether, going outward from the light run at gap (step -1 or 1), a dark
// run, a light run no longer than r and another dark run follow, none of
// them shorter than element: bars of a code, not grain or a speck beside
// its end.
inline bool BarsGoOnPast(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int gap, int step, float r,
                         int element)
{
    const int bar = gap + 3 * step;
    if (bar < 0 || bar >= static_cast<int>(runs.size()))
        return false;
    const int lo = std::min(gap + step, bar), hi = std::max(gap + step, bar);
    return static_cast<float>(runs[static_cast<size_t>(gap + 2 * step)].length) <= r &&
           ShortestRun(runs, lo, hi) >= element;
}

// Whether a run in [from, to] is longer than r.
inline bool RunsLongerThan(const std::vector<VT_BinaryImageProbeLine::SegmentInfo>& runs, int from, int to, float r)
{
    for (int i = from; i <= to; ++i) {
        if (static_cast<float>(runs[static_cast<size_t>(i)].length) > r)
            return true;
    }
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
