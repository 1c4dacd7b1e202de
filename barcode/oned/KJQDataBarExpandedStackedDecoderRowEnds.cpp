// The ends of a DataBar Expanded Stacked symbol row: a row of one finder
// starts and stops on it, and the segments beyond the outer finders are
// renormalised to the widths the outside characters are left.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include <algorithm>
#include <cstdlib>

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

// Settles the outer finders of the symbol row being decoded and prepares the segments outside them
// for reading. The base class chooses the start and end units, a negative index meaning none; a
// row of one finder then uses its start unit and seek point for both ends. With both ends known,
// ExtendRowAfterAlign rescales the outside segments of the decode rows and rebuilds their unit
// sets. mCurrentFindersPerRow must already be set for the row.
std::array<int, 2> KJQDataBarExpandedStackedDecoder::DealStartAndEnd(int which)
{
    std::array<int, 2> startEnd = KJQOnedDecoder::DealStartAndEnd(which);
    if (mCurrentFindersPerRow == 1 && startEnd[0] >= 0) {
        startEnd[1] = startEnd[0];
        mSeekPts[3] = mSeekPts[0];
        mSeekPts[3].direction = 0;
        // The copy brought the number of seek point 0 with it.
        mSeekPts[3].number = 3;
    }
    if (startEnd[0] >= 0 && startEnd[1] >= 0) {
        // Share of the finder-to-finder width allowed for one outside character, by finder count.
        // Two finders span 15 + 17 + 17 + 15 = 64 modules, and 0.3 of that is about 19, a little
        // over the character's 17. A count outside 1 to 11 gives 0, which makes
        // ExtendRowAfterAlign return without changes.
        static const float kFactors[11] = {1.2f, 0.3f, 0.2f, 0.12f, 0.09f, 0.07f, 0.06f, 0.05f, 0.045f, 0.04f, 0.035f};
        const int n = mCurrentFindersPerRow;
        ExtendRowAfterAlign(n >= 1 && n <= 11 ? kFactors[n - 1] : 0.0f, startEnd);
    }
    return startEnd;
}

void KJQDataBarExpandedStackedDecoder::ExtendRowAfterAlign(float factor, const std::array<int, 2>& startEnd)
{
    const OnedUnit& startUnit = mUnitPool[static_cast<size_t>(startEnd[0])];
    const OnedUnit& stopUnit = mUnitPool[static_cast<size_t>(startEnd[1])];
    // Pixel width allowed outside a finder, taken from the first row that shows both chosen finder
    // values and then applied to all rows handled below. A span of 320 pixels at factor 0.3 gives
    // 96.
    int d = 0;
    for (const VTRef<KJQOnedRowDecoder>& row : mDecodeRows) {
        const OnedUnit* start = RowFinder(*row, false);
        const OnedUnit* end = RowFinder(*row, true);
        if (start == nullptr || end == nullptr ||
            start->candidates[0].value != startUnit.candidates[0].value ||
            end->candidates[0].value != stopUnit.candidates[0].value)
            continue;
        const auto& a = row->segments[static_cast<size_t>(start->startIdx)];
        const auto& b = row->segments[static_cast<size_t>(end->endIdx)];
        // The last pixel in reading direction: from 400 with length 10 it is 409 rightwards and
        // 391 leftwards.
        const int endX = b.startPixel.x + (b.endPixel.x >= b.startPixel.x ? 1 : -1) * (b.length - 1);
        d = std::abs(MathUtils::round(static_cast<float>(endX - a.startPixel.x) * factor));
        break;
    }
    // Without a row showing both finders there is no width to renormalise by.
    if (d == 0)
        return;
    // Once mLastAddedRowIndex exceeds 4, rows up to it keep their values; otherwise the list is
    // handled from its start.
    const size_t first = mLastAddedRowIndex > 4 ? static_cast<size_t>(mLastAddedRowIndex) + 1 : 0;
    for (size_t r = first; r < mDecodeRows.size(); ++r) {
        KJQOnedRowDecoder& row = *mDecodeRows[r];
        const OnedUnit* start = RowFinder(row, false);
        const OnedUnit* end = RowFinder(row, true);
        if (start == nullptr || end == nullptr)
            continue;
        auto& segs = row.segments;
        const int n = static_cast<int>(segs.size());
        int from = start->startIdx, pixels = 0;
        // Takes at least the 8 elements of a character and goes on until d pixels are covered, or
        // stops at the row's first segment.
        while (from > 0 && (start->startIdx - from < 8 || pixels < d)) {
            --from;
            pixels += segs[static_cast<size_t>(from)].length;
        }
        int position = segs[static_cast<size_t>(start->startIdx)].normalizedStart;
        for (int s = start->startIdx - 1; s >= from; --s) {
            auto& seg = segs[static_cast<size_t>(s)];
            // Scales d pixels to the 1000 units of the margin: with d = 96 a segment of 12 pixels
            // becomes 125. Positions run outwards from the finder and stop at 0.
            seg.normalizedLength = MathUtils::round(static_cast<float>(seg.length) * mStartPatternBound / d);
            position = std::max(0, position - seg.normalizedLength);
            seg.normalizedStart = position;
        }
        int to = end->endIdx;
        pixels = 0;
        while (to + 1 < n && (to - end->endIdx < 8 || pixels < d)) {
            ++to;
            pixels += segs[static_cast<size_t>(to)].length;
        }
        position = mEndPatternBound + 1;
        for (int s = end->endIdx + 1; s <= to; ++s) {
            auto& seg = segs[static_cast<size_t>(s)];
            seg.normalizedLength =
                MathUtils::round(static_cast<float>(seg.length) * (10000 - mEndPatternBound) / d);
            seg.normalizedStart = position;
            position += seg.normalizedLength;
        }
        // A row without units gets its new widths only.
        if (row.unitSet.empty())
            continue;
        const int startIdx = row.startUnitIdx, endIdx = row.endUnitIdx;
        int gapIdx = -1;
        OnedUnit* gap = GetFirstFreeOnedUnit(gapIdx);
        gap->status = OUS_UNDECODED;
        gap->startIdx = from;
        gap->endIdx = to;
        // The set shrinks to one undecoded unit covering the widened range, and the finders are
        // then put back into it, so the outside characters fall within the range to decode.
        row.unitSet.assign(1, gapIdx);
        row.firstSeg = from;
        row.lastSeg = to;
        row.InsertOnedUnitToCurDecodeUnitSet(this, startIdx, 0);
        // In a row of one finder both indexes are the same unit, which must go in once.
        if (endIdx != startIdx)
            row.InsertOnedUnitToCurDecodeUnitSet(this, endIdx, 0);
    }
}

}  // namespace kjq
}  // namespace veltrosan
