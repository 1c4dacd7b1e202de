// The characters beside the finders over many rows: each row's try kept
// once made, the rows' answers aligned into the result, the row ends
// opened, and the best character a single row holds when rows run out.
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDatabarDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// Extends a DataBar result from its two finders to the four characters beside them, numbered 0 to
// 3 from outside the start finder to outside the end finder. ExtendTwoSeekPt sets number and
// direction, and ExtendDatabarUnit collects each row's answer through ExtendSingleRow and has the
// answers aligned into the result. Rows keep their answers in triedMarkers, and
// mOutsideExtendUnits holds the unit placed for each number. GetUnitByLessRows reads the same
// markers, so it can use only what earlier passes left there.
bool HasFrontier(const SeekUnitStartPt& s)
{
    return s.frontierUnit >= 0 && s.number >= 0 && s.number <= 3;
}

}  // namespace

// Numbers 0 and 1 start from the row's start finder, 2 and 3 from its end finder. With that finder
// on elements 10 to 14, direction 1 gives 15 and the other direction 9. A finder at element 0
// gives -1 going back, the same value as a row without finders.
int KJQDatabarDecoder::GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row)
{
    if (!row || row->startUnitIdx < 0 || row->endUnitIdx < 0)
        return -1;
    const int unit = seekPt.number >= 2 ? row->endUnitIdx : row->startUnitIdx;
    const OnedUnit& u = mUnitPool[static_cast<size_t>(unit)];
    return seekPt.direction == 1 ? u.endIdx + 1 : u.startIdx - 1;
}

// Returns true when count elements from position do not fit in the row, and sets reached either
// way. From 15 with count 8 in direction 1 the stretch reaches 22, so the row needs at least 23
// elements.
bool KJQDatabarDecoder::IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position,
                                         int& reached, int count)
{
    const int last = static_cast<int>(row->segments.size()) - 1;
    if (seekPt.direction == 1) {
        reached = position + count - 1;
        return !(position >= 0 && reached > position && reached <= last);
    }
    reached = position - count + 1;
    return !(position <= last && reached < position && reached >= 0);
}

bool KJQDatabarDecoder::ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                        int* outA, int* outB)
{
    const int n = static_cast<int>(row->segments.size());
    auto answer = [&](SeekUnitStartPt& seek, int* out) {
        if (!HasFrontier(seek))
            return true;
        const int own = seek.number >= 2 ? row->endUnitIdx : row->startUnitIdx;
        if (own < 0 || n < mUnitPool[static_cast<size_t>(own)].endIdx + 1)
            return false;
        int& marker = row->triedMarkers[seek.number];
        // A marker of -2 means untried. The try stores a unit index or -1, so a row that failed
        // for this number is not searched again.
        if (marker == -2) {
            // The twin goes first because OpenRowEnd measures the gap from the first or last unit
            // left in the set.
            DropTwinFinder(*row, row->anchorUnits[seek.number]);
            OpenRowEnd(*row, seek.direction == 1);
            int found[2] = {-1, -1};
            CalNextUnitSegments(seek, row, OnedCharacterElements(mBarcodeFormat, 8), found);
            marker = found[0];
        }
        *out = marker;
        return true;
    };
    if (!answer(a, outA) || !answer(b, outB))
        return false;
    return *outA >= 0 || *outB >= 0;
}

void KJQDatabarDecoder::DropTwinFinder(KJQOnedRowDecoder& row, int keep)
{
    auto& set = row.unitSet;
    for (size_t k = 0; k + 1 < set.size(); ++k) {
        if (!IsPosSame(mUnitPool[static_cast<size_t>(set[k])], mUnitPool[static_cast<size_t>(set[k + 1])]))
            continue;
        // With units 4 and 7 at one place, keep 7 erases 4, and any other keep erases 7. One pair
        // at most is settled per call.
        set.erase(set.begin() + static_cast<long>(set[k + 1] == keep ? k : k + 1));
        return;
    }
}

void KJQDatabarDecoder::OpenRowEnd(KJQOnedRowDecoder& row, bool back)
{
    if (row.unitSet.empty())
        return;
    const int n = static_cast<int>(row.segments.size());
    const OnedUnit& end = mUnitPool[static_cast<size_t>(back ? row.unitSet.back() : row.unitSet.front())];
    // With 40 elements and a last unit ending at 30, the gap covers 31 to 39. A unit that already
    // touches the row's end makes from exceed to, and nothing is added.
    const int from = back ? end.endIdx + 1 : 0;
    const int to = back ? n - 1 : end.startIdx - 1;
    if (from > to)
        return;
    int index = -1;
    OnedUnit* gap = GetFirstFreeOnedUnit(index);
    gap->status = OUS_UNDECODED;
    gap->startIdx = from;
    gap->endIdx = to;
    if (back)
        row.unitSet.push_back(index);
    else
        row.unitSet.insert(row.unitSet.begin(), index);
}

void KJQDatabarDecoder::DropUndecodedEnd(bool front)
{
    if (mDecodeResultUnitIndexes.empty())
        return;
    const auto it = front ? mDecodeResultUnitIndexes.begin() : mDecodeResultUnitIndexes.end() - 1;
    if (mUnitPool[static_cast<size_t>(*it)].status == OUS_UNDECODED)
        mDecodeResultUnitIndexes.erase(it);
}

bool KJQDatabarDecoder::ExtendDatabarUnit(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    if (!HasFrontier(a) && !HasFrontier(b))
        return false;
    std::vector<OnedAlignedPtInfo> pointsA, pointsB;
    for (size_t i = 0; i < mDecodeRows.size(); ++i) {
        int outA = -1, outB = -1;
        // The return value is not needed: a row that fails for b may still have answered for a,
        // and both outputs start at -1.
        ExtendSingleRow(mDecodeRows[i], a, b, &outA, &outB);
        if (outA >= 0)
            pointsA.push_back({static_cast<int>(i), outA});
        if (outB >= 0 && outB != outA)
            pointsB.push_back({static_cast<int>(i), outB});
    }
    bool placed = false;
    if (!pointsA.empty()) {
        const int unit = GetUnitByAlignedCriticalPt(a, pointsA);
        if (unit >= 1) {
            mOutsideExtendUnits[a.direction == 1 ? 1 : 0] = unit;
            if (a.direction != 1)
                DropUndecodedEnd(true);
            placed = true;
        }
    }
    if (!pointsB.empty()) {
        const int unit = GetUnitByAlignedCriticalPt(b, pointsB);
        if (unit > 0) {
            mOutsideExtendUnits[b.direction == 1 ? 3 : 2] = unit;
            if (b.direction == 1)
                DropUndecodedEnd(false);
            placed = true;
        }
    }
    return placed;
}

bool KJQDatabarDecoder::ExtendTwoSeekPt(SeekUnitStartPt& first, SeekUnitStartPt& second)
{
    SeekUnitStartPt a = first, b = second, e;
    if (a.frontierUnit < 0 && b.frontierUnit < 0)
        return false;
    // A negative entry marks a number still open. Only open ones are sought, and the empty seek e
    // is passed for a side already filled.
    const int* slot = mOutsideExtendUnits;
    bool moved = false;
    // Inward: the characters between the finders.
    a.direction = 1;
    a.number = 1;
    b.direction = 0;
    b.number = 2;
    if (slot[1] < 0 && slot[2] < 0)
        moved = ExtendDatabarUnit(a, b);
    else if (slot[1] < 0)
        moved = ExtendDatabarUnit(a, e);
    else if (slot[2] < 0)
        moved = ExtendDatabarUnit(e, b);
    // Outward: the characters beyond them.
    a.direction = 0;
    a.number = 0;
    b.direction = 1;
    b.number = 3;
    // The call stands before || moved so that it runs even when the inward pass succeeded.
    if (slot[0] < 0)
        moved = ExtendDatabarUnit(a, slot[3] < 0 ? b : e) || moved;
    else if (slot[3] < 0)
        moved = ExtendDatabarUnit(e, b) || moved;
    if (mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL && mDecodeResultUnitIndexes.size() >= 4) {
        DropUndecodedEnd(true);
        DropUndecodedEnd(false);
    }
    return moved;
}

bool KJQDatabarDecoder::GetUnitByLessRows()
{
    std::vector<int> inserted;
    for (int n = 0; n < 4; ++n) {
        if (mOutsideExtendUnits[n] >= 0)
            continue;
        int bestRow = -1, best = -1;
        for (size_t r = 0; r < mDecodeRows.size(); ++r) {
            const int u = mDecodeRows[r]->triedMarkers[n];
            if (u < 0 || u >= static_cast<int>(mUnitPool.size()))
                continue;
            // Strictly greater, so the earliest row wins a tie.
            if (best < 0 || mUnitPool[static_cast<size_t>(u)].score > mUnitPool[static_cast<size_t>(best)].score) {
                best = u;
                bestRow = static_cast<int>(r);
            }
        }
        if (best < 0)
            continue;
        const auto range = NormalisedRange(bestRow, best);
        int index = -1;
        OnedUnit* copy = GetFirstFreeOnedUnit(index);
        *copy = mUnitPool[static_cast<size_t>(best)];
        // The changes go to a copy, so the row's own unit stays as read. Its poolIndex was copied
        // from the original and must name the new slot.
        copy->poolIndex = index;
        copy->startIdx = range.first;
        copy->endIdx = range.second;
        // One row's character at a fair score passes the insertion threshold.
        if (copy->score < 30)
            continue;
        // Scores from 30 to 114 become 116 and higher ones stay: 80 turns into 116, 120 remains
        // 120.
        if (copy->score <= 114)
            copy->score = 116;
        std::vector<int> one{index};
        if (AddCriticalPtToDecodeResult(one))
            mOutsideExtendUnits[n] = index;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
