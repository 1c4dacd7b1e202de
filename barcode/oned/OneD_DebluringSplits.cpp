/*
 * Works on the finished segments: collects their grey levels for comparison, changes the module
 * count of one segment and cuts a segment that is too wide. A segment can carry two candidate
 * counts, barSize with width and altBarSize with altWidth, addressed as slot 0 and slot 1.
 * AdjustMsTooSmallBigSegment is the gate for a count change: it picks the slot, may find split
 * positions instead, and otherwise hands over to AdjustSegmentToTargetBarsize. Both split methods
 * replace one segment by an odd number of pieces, which keeps bars on even indexes and spaces on
 * odd ones.
 */
#include <algorithm>
#include <cmath>

#include "oned/OneD_Debluring.h"
#include "oned/ShortStableSort.h"

// Grey-level references of the segments, count changes of one segment and
// the splitting of segments that swallowed thin neighbours.
namespace veltrosan {
namespace kjq {

namespace {

// Returns a reference because callers also write through it. Any slot other than 0 means the
// alternative.
int& SlotCount(Bar& b, int slot)
{
    return slot == 0 ? b.barSize : b.altBarSize;
}

float& SlotWidth(Bar& b, int slot)
{
    return slot == 0 ? b.width : b.altWidth;
}

// Two positive counts mean that the choice between them is still open.
bool Ambiguous(const Bar& b)
{
    return b.barSize > 0 && b.altBarSize > 0;
}

// The cast cuts towards zero, so the half is added away from zero: 2.5 becomes 3 and -2.5 becomes
// -3.
int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5);
}

}  // namespace

// Averages each list without its two largest gaps, so that one or two outliers do not count: 2, 3,
// 30, 4 gives 2.5. Lists with fewer than four gaps yield -1. The sort runs on a copy and leaves
// the caller's order alone.
void CalcGradAver(const std::vector<std::vector<float>>& gapLists, std::vector<float>& out)
{
    out.assign(gapLists.size(), -1.0f);
    for (size_t k = 0; k < gapLists.size(); ++k) {
        if (gapLists[k].size() < 4)
            continue;
        std::vector<float> gaps = gapLists[k];
        std::sort(gaps.begin(), gaps.end());
        double sum = 0.0;
        for (size_t i = 0; i + 2 < gaps.size(); ++i)
            sum += gaps[i];
        out[k] = static_cast<float>(sum / static_cast<double>(gaps.size() - 2));
    }
}

// Finds the largest gap above the threshold in a range that is first clipped to the list. The
// earliest one wins a tie, and -1 means that none qualified or the list is empty.
int SeekGradPeakPos(const std::vector<float>& gaps, int first, int last, float threshold)
{
    int best = -1;
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(gaps.size()) - 1);
    for (int i = first; i <= last; ++i)
        if (gaps[i] > threshold && (best < 0 || gaps[i] > gaps[best]))
            best = i;
    return best;
}

// Averages a slice of an ascending list given as fractions of its length, both ends included: ten
// entries with 0.1 and 0.4 use the indexes 1 to 4. An empty list or slice gives -1.
float CalcRangeAverVal(const std::vector<std::pair<int, float>>& levels, float low, float high)
{
    const int n = static_cast<int>(levels.size());
    const int from = std::max(0, static_cast<int>(std::floor(low * n)));
    const int to = std::min(n - 1, static_cast<int>(std::floor(high * n)));
    if (from > to)
        return -1.0f;
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += levels[i].second;
    return static_cast<float>(sum / (to - from + 1));
}

// Fills the two level lists that the grey comparisons below depend on. Each level is stored with
// its segment index, because sorting by level loses the position.
void OneD_Debluring::StatsticBlackWhiteSegmentPeakVals()
{
    barLevels.clear();
    spaceLevels.clear();
    const size_t half = static_cast<size_t>(std::max(RealSegmentCount(), 0) + 1) / 2;
    barLevels.reserve(half);
    spaceLevels.reserve(half);
    for (int i = 0; i < RealSegmentCount(); ++i)
        (i % 2 == 0 ? barLevels : spaceLevels).emplace_back(i, segments[i].peakLevel);
    auto byLevel = [](const std::pair<int, float>& a, const std::pair<int, float>& b) { return a.second < b.second; };
    ShortStableSort(barLevels, 0, byLevel);
    ShortStableSort(spaceLevels, 0, byLevel);
}

// Returns false only if the low and high bar references are positive, lie less than 35 apart and
// the high one is below 150. 100 and 120 give false; 150 and 170 give true. A missing reference
// also gives true.
bool OneD_Debluring::SegBs1AndBs234GrayObviousDiff()
{
    if (barLevels.empty())
        return true;
    float lo = 0.0f;
    float hi = 0.0f;
    if (deblurType == 6) {
        lo = barLevels.front().second;
        hi = barLevels.back().second;
    } else {
        lo = CalcRangeAverVal(barLevels, 0.1f, 0.4f);
        hi = CalcRangeAverVal(barLevels, 0.7f, 0.9f);
    }
    if (lo > 0.0f && hi > 0.0f && std::fabs(lo - hi) < 35.0f)
        return hi >= 150.0f;
    return true;
}

// Detects a single clear step in the sorted bar levels: the largest gap exceeds 35 and the second
// largest stays below 15. Levels 60, 110, 115, 122 have the gaps 50, 5, 7 and qualify. At least
// three bars are needed.
bool OneD_Debluring::SegBs1AndBs234similar()
{
    std::vector<float> gaps;
    for (size_t i = 0; i + 1 < barLevels.size(); ++i)
        gaps.push_back(barLevels[i + 1].second - barLevels[i].second);
    if (gaps.size() < 2)
        return false;
    std::sort(gaps.begin(), gaps.end());
    return gaps.back() > 35.0f && gaps[gaps.size() - 2] < 15.0f;
}

// Searches the gradient inside a segment for two turning points that could be the borders of a
// swallowed neighbour. Both outputs stay at -1 unless the method returns true; on success they lie
// strictly inside the segment and in ascending order.
bool OneD_Debluring::SeekTooBigSegSplitPos(const Bar& segment, float minStep, int& first, int& second,
                                          float sameSignLimit)
{
    first = second = -1;
    if (!gradient || segment.startPos < 0 || segment.endPos >= gradientLength)
        return false;
    const double* g = gradient->data();
    // A steepness of 100 asks for a turn of at least 20; at 50 the formula is negative and minStep
    // decides.
    const double d = std::max(edgeSteepness * 0.5 - 30.0, static_cast<double>(minStep));
    std::vector<int> turns;
    // p is the last reference, c the candidate turn and n the column it is compared with. The
    // candidate is a turn if it stands out from both in the same direction.
    int p = segment.startPos;
    int c = p + 1;
    int n = p + 2;
    while (c <= segment.endPos - 1 && n <= segment.endPos && turns.size() < 2) {
        const double h = g[c] - g[p];
        const double f = g[c] - g[n];
        const bool sameSign = (h > 0.0 && f > 0.0) || (h < 0.0 && f < 0.0);
        // Between adjacent columns a difference of at least 30 is required, since a single step is
        // easily noise.
        if (std::fabs(h) < d || (c - p <= 1 && std::fabs(h) < 30.0) || !sameSign) {
            ++c;
            ++n;
        } else if (std::fabs(f) >= d && (n - c > 1 || std::fabs(f) >= 30.0)) {
            // The turn becomes the new reference and the column that confirmed it the next
            // candidate.
            turns.push_back(c);
            p = c;
            c = n;
            n = c + 1;
        } else {
            // The left side is steep enough but the right side is not yet, so only n moves on.
            // This lets a turn with a flat top be found.
            ++n;
        }
    }
    if (turns.size() < 2)
        return false;
    // With a limit of 5, turns of 12 and 9 are refused, while 12 and -9 are accepted.
    const double a = g[turns[0]];
    const double b = g[turns[1]];
    // Two turns of one sign are the shoulders of one wide element.
    if ((a > 0.0 && b > 0.0 && a > sameSignLimit && b > sameSignLimit) ||
        (a < 0.0 && b < 0.0 && -a > sameSignLimit && -b > sameSignLimit))
        return false;
    first = turns[0];
    second = turns[1];
    return true;
}

// Cuts a segment at the two positions stored by AdjustMsTooSmallBigSegment. Positions that are not
// strictly ascending inside the segment leave the list unchanged.
void OneD_Debluring::SplitTooBigSegment(std::vector<Bar>& bars, int i)
{
    if (i < 0 || i >= static_cast<int>(bars.size()))
        return;
    // A copy, because the entry is erased before the method is done with its values.
    const Bar old = bars[static_cast<size_t>(i)];
    if (!old.hasSplitPos || old.splitPosA <= old.startPos || old.splitPosB <= old.splitPosA ||
        old.splitPosB >= old.endPos)
        return;
    const int borders[4] = {old.startPos, old.splitPosA, old.splitPosB, old.endPos};
    std::vector<Bar> pieces;
    for (int k = 0; k < 3; ++k) {
        Bar piece;
        piece.startPos = piece.origStartPos = borders[k];
        piece.endPos = piece.origEndPos = borders[k + 1];
        piece.leftEdge = piece.startPos;
        piece.rightEdge = piece.endPos + 1;
        piece.splitPiece = true;
        piece.moduleSize = old.moduleSize;
        const double ratio = old.moduleSize > 0.0 ? (piece.rightEdge - piece.leftEdge) / old.moduleSize : 0.0;
        // Ratios below 2.5 become 1 and the others are rounded, so a piece never gets the count 2.
        // With a module size of 4, a piece of 10 columns has the ratio 2.5 and gets 3.
        piece.barSize = piece.computedBarSize = ratio >= 2.5 ? RoundHalfAway(ratio) : 1;
        piece.width = static_cast<float>(piece.rightEdge - piece.leftEdge);
        pieces.push_back(piece);
    }
    // The outer borders of the old segment are carried over, so the neighbours still meet the
    // pieces where they met the segment.
    pieces.front().leftEdge = old.leftEdge;
    pieces.front().origStartPos = old.origStartPos;
    pieces.back().rightEdge = old.rightEdge;
    pieces.back().origEndPos = old.origEndPos;
    bars.erase(bars.begin() + i);
    bars.insert(bars.begin() + i, pieces.begin(), pieces.end());
    // The pieces alternate in kind, and the index in the list decides which one is a bar.
    for (int k = i; k < i + 3; ++k)
        StatisticSegHistPeakValley(bars[static_cast<size_t>(k)], k % 2 == 0);
}

// Cuts a segment into equal pieces of one module each when no split positions are used.
void OneD_Debluring::AverageSplitTooBigSegment(std::vector<Bar>& bars, int i)
{
    if (i < 0 || i >= static_cast<int>(bars.size()))
        return;
    const Bar old = bars[static_cast<size_t>(i)];
    const int k = old.computedBarSize;
    // The number of pieces must be odd and at least 3: a count of 5 or 6 gives 5, 4 gives 3, and
    // so does anything smaller.
    const int count = (k >= 3 && k % 2 == 1) ? k : (k >= 4 ? k - 1 : 3);
    const int columns = old.endPos - old.startPos + 1;
    // Pieces of no column would break the alternation of bars and spaces.
    if (columns < count)
        return;
    const int a = columns / count;
    std::vector<Bar> pieces;
    for (int j = 0; j < count; ++j) {
        Bar piece;
        piece.startPos = old.startPos + j * a;
        // The last piece takes the remainder: 17 columns in 5 pieces give four pieces of 3 columns
        // and one of 5.
        piece.endPos = j + 1 == count ? old.endPos : piece.startPos + a - 1;
        // One column before the start, because the reset in SplitBarSegments restores startPos as
        // origStartPos + 1.
        piece.origStartPos = piece.startPos - 1;
        piece.origEndPos = piece.endPos;
        piece.leftEdge = piece.startPos;
        piece.rightEdge = piece.endPos + 1;
        piece.splitPiece = true;
        piece.moduleSize = old.moduleSize;
        piece.barSize = piece.computedBarSize = 1;
        piece.width = static_cast<float>(piece.rightEdge - piece.leftEdge);
        pieces.push_back(piece);
    }
    bars.erase(bars.begin() + i);
    bars.insert(bars.begin() + i, pieces.begin(), pieces.end());
    for (int j = i; j < i + count; ++j)
        StatisticSegHistPeakValley(bars[static_cast<size_t>(j)], j % 2 == 0);
}

// Moves one count up or down by a module, or straight to 3 or 1 for wide and narrow codes. The
// measured width must support the new count unless a neighbour is ambiguous or force is set. If
// both raise and lower are set, raise wins.
bool OneD_Debluring::AdjustSegmentToTargetBarsize(std::vector<Bar>& bars, int i, int slot, bool wideNarrow,
                                                  bool raise, bool lower, bool force)
{
    if (i < 0 || i >= static_cast<int>(bars.size()))
        return false;
    Bar& b = bars[static_cast<size_t>(i)];
    const int current = SlotCount(b, slot);
    int target = raise ? current + 1 : lower ? current - 1 : current;
    if (wideNarrow && (raise || lower))
        target = raise ? 3 : 1;
    if (target == 0 && !wideNarrow)
        return false;
    const double edges = b.rightEdge - b.leftEdge;
    // An edge distance of 10 with a module size of 4 is 2.5 modules: target 3 is off by 0.5 and
    // fits, target 1 is off by 1.5 and does not. Without a module size nothing fits.
    const double off = b.moduleSize > 0.0 ? std::fabs(edges / b.moduleSize - target) : 1e9;
    const double tolerance = wideNarrow ? 1.3 : deblurType == 3 ? 0.8 : 0.85;
    bool supported = off <= tolerance;
    if (!supported) {
        const bool ambiguousNeighbour = (i > 0 && Ambiguous(bars[static_cast<size_t>(i - 1)])) ||
                                        (i + 1 < static_cast<int>(bars.size()) &&
                                         Ambiguous(bars[static_cast<size_t>(i + 1)]));
        // An undecided neighbour may still give or take a module, so the poor fit is not held
        // against this segment.
        if (ambiguousNeighbour)
            supported = true;
        else if (!force)
            return false;
    }
    const int other = 1 - slot;
    const int otherCount = SlotCount(b, other);
    // The other candidate already has the wanted count, so it becomes the single answer in slot 0
    // and the ambiguity ends.
    if (otherCount > 0 && otherCount == target) {
        b.width = SlotWidth(b, other);
        b.barSize = target;
        b.altBarSize = 0;
        b.altWidth = 0.0f;
    } else if (otherCount > 0 && current == 2 && lower && force && supported) {
        b.barSize = target;
        b.width = static_cast<float>(edges);
        b.altBarSize = 0;
        b.altWidth = 0.0f;
    } else {
        // A forced change against the measured width keeps the former count as the alternative,
        // which makes the segment ambiguous.
        if (otherCount <= 0 && !supported) {
            SlotCount(b, other) = current;
            SlotWidth(b, other) = SlotWidth(b, slot);
        }
        SlotCount(b, slot) = target;
    }
    b.lastSizeChange = raise ? 1 : lower ? -1 : 0;
    return true;
}

// Decides whether a count may change. False does not always mean that nothing happened: when
// lowering, the method may have stored split positions, so the caller has to look at hasSplitPos.
bool OneD_Debluring::AdjustMsTooSmallBigSegment(bool raise, bool lower, std::vector<Bar>& bars, int i, int count,
                                                bool wideNarrow, bool noSplit, bool force, float minStep,
                                                float sameSignLimit)
{
    if ((!raise && !lower) || i < 0 || i >= static_cast<int>(bars.size()))
        return false;
    Bar& b = bars[static_cast<size_t>(i)];
    // Wide and narrow codes know the counts 1 and 3 here, so a requested 2 is looked up as 3. The
    // alternative slot is used only if it holds that count.
    const int t = count == 2 && wideNarrow ? 3 : count;
    const int slot = b.altBarSize == t ? 1 : 0;
    const int m = SlotCount(b, slot);
    if (!wideNarrow) {
        const int next = raise ? m + 1 : m - 1;
        // A count may not reach 0, nor drop to 1 while the minimum is locked.
        if (next == 0 || (next == 1 && b.minSizeLocked))
            return false;
    } else if (lower && b.minSizeLocked) {
        return false;
    }
    // A segment that seems too wide may hide thin neighbours. Splitting is therefore preferred to
    // lowering, and positions found earlier also block the lowering unless noSplit is set.
    if (lower && !noSplit) {
        int first = -1;
        int second = -1;
        if (SeekTooBigSegSplitPos(b, minStep, first, second, sameSignLimit)) {
            b.splitPosA = first;
            b.splitPosB = second;
            b.hasSplitPos = true;
            return false;
        }
        if (b.hasSplitPos)
            return false;
    }
    return AdjustSegmentToTargetBarsize(bars, i, slot, wideNarrow, raise, lower, force);
}

}  // namespace kjq
}  // namespace veltrosan
