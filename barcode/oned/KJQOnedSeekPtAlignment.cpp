// Bringing a row that joined late up to a seek point's frontier: the row's
// own unit at the frontier becomes its anchor for further steps.
#include <cmath>
#include <cstdlib>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/SpareUnitList.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Matches one unit of a row against the frontier unit of a seek point and, when they agree,
// records it as the row's anchor. AlignSeekPtUnitInRow branches on the frontier's status: guards
// come from the row's own critical points, while characters are searched by position, then reused
// from the row's unit set or decoded afresh. Units are handled as pool indexes, and a refusal
// returns false before the anchor is written. The frontier's two ends are normalised positions,
// whereas a row unit's ends are segment indexes, so they are compared through the row's segments.
constexpr std::uint64_t kEanUpcFullMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr std::uint64_t kAddOnPair = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
constexpr std::uint64_t kOneStepDataBar = BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL |
                                          BF_GS1_DATABAR_EXPANDED | BF_GS1_DATABAR_EXPANDED_STACKED;

// What the alignment reads of the frontier unit, taken before the searches
// that may grow the pool: its range, status and first three candidates.
struct FrontierUnit {
    explicit FrontierUnit(const OnedUnit& unit) : startIdx(unit.startIdx), endIdx(unit.endIdx), status(unit.status)
    {
        for (int j = 0; j < 3; ++j) {
            score[j] = unit.candidates[j].score;
            charIdx[j] = unit.candidates[j].charIdx;
        }
    }
    int startIdx, endIdx, status;
    int score[3], charIdx[3];
};

}  // namespace

bool KJQOnedDecoder::AlignSeekPtUnitInRow(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row, int rowIndex)
{
    if (seek.number < 0 || seek.number > 3 || !row)
        return false;
    // The stored seek point gives the frontier and the direction; the argument gives the number,
    // phase and position code.
    const SeekUnitStartPt& own = mSeekPts[static_cast<size_t>(seek.number)];
    if (own.frontierUnit < 0 || row->unitSet.empty())
        return false;
    const FrontierUnit F(mUnitPool[static_cast<size_t>(own.frontierUnit)]);
    const int L = F.endIdx - F.startIdx;
    // Guards must have both ends nearer than a fifth of the frontier's length: at length 100 a
    // shift of 19 passes and 20 fails. A length of 2 rounds to 0, which nothing can meet.
    const int t = MathUtils::round(0.2f * static_cast<float>(L));
    auto& segs = row->segments;
    const int n = static_cast<int>(segs.size());
    auto normEnd = [&segs](int i) {
        return segs[static_cast<size_t>(i)].normalizedStart + segs[static_cast<size_t>(i)].normalizedLength;
    };
    auto close = [&](int u) {
        const OnedUnit& unit = mUnitPool[static_cast<size_t>(u)];
        if (unit.startIdx < 0 || unit.endIdx >= n)
            return false;
        const int ds = std::abs(F.startIdx - segs[static_cast<size_t>(unit.startIdx)].normalizedStart);
        const int de = std::abs(F.endIdx - normEnd(unit.endIdx));
        return std::max(ds, de) < t;
    };

    int u = -1;
    if (F.status == OUS_START) {
        if (row->startUnitIdx < 0)
            row->SeekCriticalPt(1);
        u = row->unitSet.front();
        if (mUnitPool[static_cast<size_t>(u)].status != OUS_START || !close(u))
            return false;
        const int first = mUnitPool[static_cast<size_t>(u)].startIdx;
        if (row->firstSeg != first) {
            // The row now begins at the matched start pattern, so that segment becomes the zero of
            // its normalised positions.
            row->firstSeg = first;
            segs[static_cast<size_t>(first)].normalizedStart = 0;
        }
    } else if (F.status == OUS_STOP) {
        if (row->endUnitIdx < 0)
            row->SeekCriticalPt(2);
        u = row->unitSet.back();
        if (mUnitPool[static_cast<size_t>(u)].status != OUS_STOP || !close(u))
            return false;
        const int last = mUnitPool[static_cast<size_t>(u)].endIdx;
        if (row->lastSeg != last) {
            row->lastSeg = last;
            segs[static_cast<size_t>(last)].normalizedStart = F.endIdx;
        }
    } else if (F.status == OUS_MIDDLE) {
        if (row->middleGuardUnitIdx < 0)
            row->SeekCriticalPt(3);
        u = row->middleGuardUnitIdx;
        if (u < 0 || mUnitPool[static_cast<size_t>(u)].status != OUS_MIDDLE || !close(u))
            return false;
    } else if ((F.status & 1) != 0) {
        const int margin = static_cast<int>(0.25f * static_cast<float>(L));
        int i = std::max(row->firstSeg, 0);
        // The first segment of a character has a fixed colour per status; starting on the wrong
        // colour costs one step, and steps of two then keep to it.
        const int wanted = (F.status & (0x80 | 0x08)) == 0 ? 255 : 0;
        if (i < n && segs[static_cast<size_t>(i)].color != wanted)
            ++i;
        const int step = (mBarcodeFormat & kOneStepDataBar) != 0 ? 1 : 2;
        int best = -1, bestDist = 0;
        // Takes the segment starting nearest the frontier, the earlier one on a tie. With the
        // frontier at 100 and margin 10, starts 85, 95, 103, 115 give: skipped, kept, better,
        // stop.
        for (; i < row->lastSeg && i < n; i += step) {
            const int d = segs[static_cast<size_t>(i)].normalizedStart - F.startIdx;
            if (std::abs(d) <= margin) {
                if (best < 0 || std::abs(d) < bestDist) {
                    best = i;
                    bestDist = std::abs(d);
                }
            } else if (d >= 0) {
                break;
            }
        }
        if (best < 0)
            return false;
        const int count = mBarcodeFormat == kAddOnPair ? 6 : OnedCharacterElements(mBarcodeFormat, seek.phase == 0 ? 5 : 8);
        const int last = best + count - 1;
        // The character must have at least two elements, fit in the row and end near the
        // frontier's inclusive end, hence the 1 taken off. From segment 10 a count of 4 ends on
        // segment 13.
        if (count < 0 || best >= last || last > row->lastSeg || last >= n ||
            std::abs(normEnd(last) - 1 - F.endIdx) > margin)
            return false;
        const bool pairs = mBarcodeFormat == BF_ITF;
        int taken[2] = {-1, -1};
        if (row->unitSet.size() > 1) {
            for (int idx : row->unitSet) {
                const OnedUnit& c = mUnitPool[static_cast<size_t>(idx)];
                if (c.status == F.status && c.startIdx == best && c.endIdx == last &&
                    c.candidates[0].charIdx == F.charIdx[0]) {
                    // The digits of an ITF pair are taken as pool neighbours: a bar digit at 12
                    // gives {13, 12}, the other digit at 13 gives {12, 13}.
                    taken[0] = c.status == OUS_ITF_BAR_DIGIT && pairs ? idx + 1 : (pairs ? idx - 1 : idx);
                    taken[1] = idx;
                    if (!pairs)
                        taken[1] = -1;
                    break;
                }
            }
        }
        bool fresh = false;
        if (taken[0] < 0 && taken[1] < 0) {
            const bool second = (mBarcodeFormat & kEanUpcFullMask) != 0 && (F.status & 0x80) == 0;
            ContinousOnedUnit run;
            const SpareUnitList spare(run.units);
            run.positionCode = ExpandedPositionCode(seek, false);
            PatternTable* table = run.positionCode >= 0 ? GetCurrentPatternTable(false, seek.phase, -1) : nullptr;
            if (!row->DecodeStretch(best, last, own.direction == 0 ? -1 : 1, 1, second, false, run, table) ||
                run.units.empty())
                return false;
            taken[0] = run.units[0];
            taken[1] = run.units.size() > 1 ? run.units[1] : -1;
            fresh = true;
        }
        // For an ITF pair the direction picks which of the two digits is compared and anchored.
        const int U = pairs && taken[1] >= 0 ? taken[own.direction == 1 ? 1 : 0] : taken[0];
        if (U < 0)
            return false;
        const OnedUnit& cand = mUnitPool[static_cast<size_t>(U)];
        bool accepted = false, decided = false;
        // The row's highest listed candidate that is also among the frontier's scored ones
        // decides. With row candidates 7, 3 and frontier 3, 9, the 7 finds no partner and the 3
        // decides, accepted if the statuses agree. A candidate without a score ends the search as
        // a refusal.
        for (int k = 0; k < 3 && !decided; ++k) {
            if (cand.candidates[k].score <= 0)
                return false;
            for (int j = 0; j < 3 && F.score[j] > 0; ++j) {
                if (F.charIdx[j] == cand.candidates[k].charIdx) {
                    accepted = cand.status == F.status;
                    decided = true;
                    break;
                }
            }
        }
        if (!accepted)
            return false;
        const int firstUnit = taken[0] >= 0 ? taken[0] : U;
        mUnitPool[static_cast<size_t>(firstUnit)].rowNumber = row->rowNo;
        // A reused unit is in the row's set already; a fresh one must be inserted, and failing
        // that the row is not aligned.
        if (fresh && !row->InsertOnedUnitToCurDecodeUnitSet(this, firstUnit, -1))
            return false;
        u = U;
    } else {
        return false;
    }
    ChangeAlignedRowInfo(own.frontierUnit, {rowIndex, u}, own.direction);
    row->anchorUnits[seek.number] = u;
    row->triedMarkers[seek.number] = u;
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
