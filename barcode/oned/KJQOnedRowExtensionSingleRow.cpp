// One decode row asked for the next character at a seek point: its
// answer from the runs beyond the unit the row reached, and the DataBar
// Expanded place that answer is read for.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/EanUpcFormatMasks.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KeptStretchStep.h"
#include "oned/SeekPointSlot.h"
#include "oned/SpareUnitList.h"
#include "oned/StepThreadObjects.h"

namespace veltrosan {
namespace kjq {

// Gives the current phase or that of the element read next; -1 means the format is not DataBar
// Expanded. Forwards, phase 2 leads to 0; backwards, 0 leads to 2, where adding 2 avoids a
// negative remainder.
int KJQOnedDecoder::ExpandedPositionCode(const SeekUnitStartPt& seek, bool next) const
{
    if (mBarcodeFormat != BF_GS1_DATABAR_EXPANDED && mBarcodeFormat != BF_GS1_DATABAR_EXPANDED_STACKED)
        return -1;
    const int phase = seek.phase < 0 ? 0 : seek.phase % 3;
    if (!next)
        return phase;
    // Phases run finder, character, character away from a finder: forwards
    // the next element has the next phase, backwards the one before.
    return seek.direction == 1 ? (phase + 1) % 3 : (phase + 2) % 3;
}

bool KJQOnedDecoder::ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                     int* outA, int* outB)
{
    return ExtendSingleRowAtModule(row, a, b, outA, outB, NormalisedModule(), ElementsPerStep(&a, &b));
}

// Here m is the tolerance in normalised positions and s the number of runs in a step. The caller
// must preset outA and outB to -1, since they are read even when nothing was written to them.
bool KJQOnedDecoder::ExtendSingleRowAtModule(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                             int* outA, int* outB, int m, int s)
{
    if (s < 0 || !row)
        return false;
    const auto& segs = row->segments;
    auto normStart = [&segs](int seg) { return segs[static_cast<size_t>(seg)].normalizedStart; };
    auto normEnd = [&segs](int seg) {
        return segs[static_cast<size_t>(seg)].normalizedStart + segs[static_cast<size_t>(seg)].normalizedLength;
    };
    const int n = static_cast<int>(segs.size());
    // A unit counts only if its run indexes fit this row. The pointers lead into mUnitPool and are
    // used only before answer runs, because decoding can add units to the pool.
    auto rowUnit = [this, n](int idx) -> const OnedUnit* {
        if (idx < 0 || idx >= static_cast<int>(mUnitPool.size()))
            return nullptr;
        const OnedUnit* u = &mUnitPool[static_cast<size_t>(idx)];
        return u->startIdx >= 0 && u->endIdx < n && u->startIdx <= u->endIdx ? u : nullptr;
    };
    const OnedUnit* fa = a.frontierUnit >= 0 && Valid(a) ? rowUnit(row->anchorUnits[a.number]) : nullptr;
    const OnedUnit* fb = b.frontierUnit >= 0 && Valid(b) ? rowUnit(row->anchorUnits[b.number]) : nullptr;
    bool shared = false;
    bool closedA = false, closedB = false;
    if (fa != nullptr && fb != nullptr) {
        // Runs between the two reached units. With s = 4, a gap of 3 has no room for a character
        // and closes the row for both, a gap of 4 is one character that both face, and a larger
        // gap keeps them apart.
        const int gap = fb->startIdx - fa->endIdx - 1;
        if (gap < s) {
            row->triedMarkers[a.number] = -1;
            row->triedMarkers[b.number] = -1;
            return false;
        }
        shared = gap == s;
    } else if (fa != nullptr && b.frontierUnit >= 0) {
        // The row has no unit for b, so b's frontier is used instead: a unit ending within m of it
        // closes a, and one ending there after s more runs shares the character. The next branch
        // mirrors this.
        const int other = mUnitPool[static_cast<size_t>(b.frontierUnit)].startIdx;
        if (std::abs(normEnd(fa->endIdx) - other) <= m)
            closedA = true;
        else if (fa->endIdx + s < n && std::abs(normEnd(fa->endIdx + s) - other) <= m)
            shared = true;
    } else if (fb != nullptr && a.frontierUnit >= 0) {
        const int other = mUnitPool[static_cast<size_t>(a.frontierUnit)].endIdx;
        if (std::abs(normStart(fb->startIdx) - other) <= m)
            closedB = true;
        else if (fb->startIdx - s >= 0 && std::abs(normStart(fb->startIdx - s) - other) <= m)
            shared = true;
    }

    auto answer = [&](SeekUnitStartPt& seek, int* out) {
        const int tried = row->triedMarkers[seek.number];
        if (tried == -2) {
            const int position = ExpandedPositionCode(seek, true);
            // s is chosen for both seek points together, but one of an Expanded pair may face a
            // finder of 5 elements while the other faces a character of 8, so the count is taken
            // per seek point.
            const int elements = position < 0 ? s : (position == 0 ? 5 : 8);
            row->ReCalculateSegments(elements, seek.number);
            // The runs are renormalised all the same, but from no anchor
            // the search finds nothing: a row that lost its alignment is
            // asked again at every step.
            if (row->anchorUnits[seek.number] >= 0 || mExtendsWithoutAnchor)
                CalNextUnitSegments(seek, row, elements, out);
        } else if (tried >= 0) {
            // An earlier answer is repeated without decoding; the second unit of an ITF pair is
            // taken to follow the first in the pool.
            out[0] = tried;
            if (mBarcodeFormat == BF_ITF)
                out[1] = tried + 1;
        }
    };
    if (a.frontierUnit >= 0 && Valid(a) && !closedA)
        answer(a, outA);
    if (outA[0] < 0 && b.frontierUnit >= 0 && Valid(b) && !closedB)
        answer(b, outB);
    if (shared) {
        if (outA[0] >= 0 && Valid(b)) {
            outB[0] = outA[0];
            outB[1] = outA[1];
        } else if (outB[0] >= 0 && Valid(a)) {
            outA[0] = outB[0];
            outA[1] = outB[1];
        }
    }
    // The markers take what out holds, so a later call can repeat a found unit, and ExtendOneUnit
    // skips the row once both are -1.
    if (Valid(a))
        row->triedMarkers[a.number] = outA[0];
    if (Valid(b))
        row->triedMarkers[b.number] = outB[0];
    return outA[0] != -1 || outB[0] != -1;
}

// Looks first for a usable neighbour already in the row's unit set, and decodes the runs beyond
// the reached unit only if there is none. Where it returns false, out is untouched.
bool KJQOnedDecoder::CalNextUnitSegments(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row, int elements,
                                         int* out)
{
    if (!Valid(seek))
        return false;
    const bool pairs = mBarcodeFormat == BF_ITF;
    const int reachedUnit = row->anchorUnits[seek.number];
    if (reachedUnit >= 0) {
        const auto& set = row->unitSet;
        const auto it = std::find(set.begin(), set.end(), reachedUnit);
        if (it != set.end()) {
            const long pos = it - set.begin();
            // The units of an ITF pair are adjacent in the set, so backwards the pair starts two
            // places earlier: from position 6 it is 4 and 5.
            const long next = seek.direction == 1 ? pos + 1 : pos - (pairs ? 2 : 1);
            if (next >= 0 && next + (pairs ? 1 : 0) < static_cast<long>(set.size())) {
                const int idx = set[static_cast<size_t>(next)];
                const int status = mUnitPool[static_cast<size_t>(idx)].status;
                if (status != OUS_UNDECODED && status != OUS_START && status != OUS_STOP) {
                    out[0] = idx;
                    if (pairs)
                        out[1] = set[static_cast<size_t>(next) + 1];
                    return true;
                }
            }
        }
    }
    int p = GetExtendSegPos(seek, row);
    if (p == -1 || (seek.number == 3 && p == elements))
        return false;
    int reached = -1;
    // The call also fills in reached, the far end of the stretch. Backwards it lies below p, hence
    // the min and max when decoding.
    if (IsBeyondBoundary(seek, row, p, reached, elements))
        return false;
    bool second = false;
    // Tells whether the character lies in the second half. For EAN-13, seek point 3 reads that
    // half until its six characters are in, and seek point 0 does so after its own six.
    if ((mBarcodeFormat & kEanUpcFullMask) != 0) {
        const int half = HalfDigitCount();
        second = seek.number == 2 || (seek.number == 0 && mHalfCharCounts[0] >= half) ||
                 (seek.number == 3 && mHalfCharCounts[1] < half);
    }
    const int direction = seek.direction == 1 ? 1 : -1;
    // A DataBar character's place: an Expanded one by its seek point's
    // phase, an Omnidirectional one beside its finder (outside left, inside
    // left, inside right, outside right).
    const int expandedPosition = ExpandedPositionCode(seek, true);
    int positionCode = expandedPosition;
    if (mBarcodeFormat == BF_GS1_DATABAR_OMNIDIRECTIONAL || mBarcodeFormat == BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL) {
        static const int kPositions[4] = {0, 2, 3, 5};
        positionCode = kPositions[seek.number];
    }
    PatternTable* table =
        expandedPosition >= 0 ? GetCurrentPatternTable(false, seek.phase, seek.direction) : nullptr;
    auto decodeInto = [&](ContinousOnedUnit& run) {
        run.positionCode = positionCode;
        if (!row->DecodeStretch(std::min(p, reached), std::max(p, reached), direction, 1, second, false, run, table))
            return false;
        // The stretch appends its units as it takes them off the top of the
        // pool, so they come in ascending order already.
        std::vector<int>& units = run.units;
        if (units.size() > (pairs ? 2u : 1u))
            units.resize(pairs ? 2 : 1);
        // Carries one unit's place over as the start of the search for the next, and goes back to
        // 0 where their positions differ or the previous unit is a start or stop.
        int from = 0;
        for (size_t k = 0; k < units.size(); ++k) {
            const OnedUnit& before = mUnitPool[static_cast<size_t>(units[k > 0 ? k - 1 : 0])];
            if (k > 0 && (!IsPosSame(before, mUnitPool[static_cast<size_t>(units[k])]) ||
                          before.status == OUS_START || before.status == OUS_STOP))
                from = 0;
            from = row->PlaceInSetFrom(this, units[k], from);
            if (from < 0)
                return false;
        }
        // Written after every unit has its place in the set, so a failure leaves the caller's -1
        // standing.
        for (size_t k = 0; k < units.size(); ++k)
            out[k] = units[k];
        return true;
    };
    if (mStepObjects != nullptr) {
        ContinousOnedUnit& run = *mStepObjects->run;
        // The run is reused within the step and DecodeStretch appends to it, so it must be emptied
        // first.
        run.units.clear();
        return decodeInto(run);
    }
    ContinousOnedUnit run;
    const SpareUnitList spare(run.units);
    return decodeInto(run);
}

}  // namespace kjq
}  // namespace veltrosan
