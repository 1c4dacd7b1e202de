// Growing the result from its two ends (and for EAN/UPC from the middle
// guard) one character at a time, asking every decode row for it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/EanUpcFormatMasks.h"
#include "oned/ExtensionPoints.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KeptStretchStep.h"
#include "oned/SeekPointSlot.h"
#include "oned/StepThreadObjects.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// True when the row has answered the seek point with nothing already, or
// the seek point has no row slot.
bool AnsweredNothing(const KJQOnedRowDecoder& row, const SeekUnitStartPt& s)
{
    // A marker is -2 while the row is still to be asked, -1 once it found nothing, and otherwise
    // the pool index of the unit it found.
    return !Valid(s) || row.triedMarkers[s.number] == -1;
}

}  // namespace

// Characters on each side of the middle guard. The format is compared whole, so a mask of several
// formats gives 0, and ExtendTwoSeekPt then looks for no guard.
int KJQOnedDecoder::HalfDigitCount() const
{
    if (mBarcodeFormat == BF_EAN_8)
        return 4;
    if (mBarcodeFormat == BF_EAN_13 || mBarcodeFormat == BF_UPC_A)
        return 6;
    return 0;
}

// Tells whether the units reached by two seek points touch, with no room for a character between
// them. A missing unit or length counts as not finished.
bool KJQOnedDecoder::IsFinishedSeekPt(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    if (a.frontierUnit < 0 || b.frontierUnit < 0 || mNormalizeLength <= 0)
        return false;
    const OnedUnit& own = mUnitPool[static_cast<size_t>(a.frontierUnit)];
    const OnedUnit& partner = mUnitPool[static_cast<size_t>(b.frontierUnit)];
    // Two modules are brought to the scale of the unit positions: a module of 3 and a length of
    // 1500 give 2 * 3 * 10000 / 1500 = 40, so a gap of 39 is closed and one of 40 is not.
    const int limit = static_cast<int>(2.0f * GetAverModuleSize(-1, -1) * 10000.0f / static_cast<float>(mNormalizeLength));
    // Seek points facing each other: the gap lies between the lower one's end
    // and the higher one's start.
    const OnedUnit& lo = own.startIdx <= partner.startIdx ? own : partner;
    const OnedUnit& hi = own.startIdx <= partner.startIdx ? partner : own;
    return std::abs(hi.startIdx - lo.endIdx) < limit;
}

// Grows from the first few rows as far as they agree, then adds a row at a time until the code is
// complete, the rows run out or decoding is given up. One decoded unit is enough for true, so true
// does not mean a complete result.
bool KJQOnedDecoder::ExtendAndDecode(bool reverse)
{
    mLastAddedRowIndex = -1;
    const int first = (mBarcodeFormat & kEanUpcMask) != 0 || GetAverModuleSize(-1, -1) < 2.0f ? 5 : 3;
    for (int i = 0; i < first; ++i)
        AddOneMoreRow(false);

    DealStartAndEnd(-1);
    if (GiveUpDecode())
        return false;
    // The ends are copied before ExtendTwoSeekPt moves them, because ExtendOutside is given the
    // places where they first stood, not the reached frontier.
    SeekUnitStartPt saved0 = mSeekPts[0];
    SeekUnitStartPt saved3 = mSeekPts[3];
    ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
    if (GiveUpDecode())
        return false;

    if (!IsDecodeComplete()) {
        // Sets up the two inner seek points, but refuses once mMidUnitIndex is set. If
        // ExtendTwoSeekPt has already found the guard, growth therefore goes on from seek points 0
        // and 3.
        bool fromMid = ExtendRowFromMid();
        auto extendMiddlePairs = [this, &fromMid]() { ExtendMiddlePairs(fromMid); };
        if (fromMid)
            extendMiddlePairs();
        while (!IsDecodeComplete()) {
            if (GiveUpDecode())
                return false;
            // With no row left to add, low-scoring units are extended from the rows at hand, and
            // the loop is left even if the result is still incomplete.
            if (!AddOneMoreRow(false)) {
                while (!IsDecodeComplete() && NeedToExtendLowScoreUnit()) {
                    if (fromMid) {
                        extendMiddlePairs();
                    } else {
                        if (!IsFinishedSeekPt(mSeekPts[0], mSeekPts[3]))
                            ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
                        fromMid = ExtendRowFromMid();
                    }
                }
                GetUnitByLessRows();
                break;
            }
            if (fromMid) {
                const bool f01 = IsFinishedSeekPt(mSeekPts[0], mSeekPts[1]);
                const bool f23 = IsFinishedSeekPt(mSeekPts[2], mSeekPts[3]);
                if (AlignNewAddRow(true, f01, f23))
                    extendMiddlePairs();
            } else if (AlignNewAddRow(false, false, false)) {
                // An end first found in a later row has no saved copy yet, so it is taken before
                // the next call moves the seek point.
                if (mSeekPts[0].frontierUnit > 0 && saved0.frontierUnit < 0)
                    saved0 = mSeekPts[0];
                if (mSeekPts[3].frontierUnit > 0 && saved3.frontierUnit < 0)
                    saved3 = mSeekPts[3];
                ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
                fromMid = ExtendRowFromMid();
            }
        }
    }
    if (GiveUpDecode())
        return false;
    ExtendOutside(saved0, saved3, reverse);
    for (int index : mDecodeResultUnitIndexes)
        if (mUnitPool[static_cast<size_t>(index)].status != OUS_UNDECODED)
            return true;
    return false;
}

// Returns true if at least one half is full. For EAN-13, six characters from the start and two
// from the end give {true, false}.
bool KJQOnedDecoder::NeedToExtendMid(std::array<bool, 2>& halfDone)
{
    const int half = HalfDigitCount();
    halfDone = {false, false};
    if (half == 0)
        return false;
    halfDone[0] = mHalfCharCounts[0] >= half;
    halfDone[1] = mHalfCharCounts[1] >= half;
    return halfDone[0] || halfDone[1];
}

// Moves a and b step by step until neither moves and no waiting row can be lined up. Returns
// whether a unit was gained; lining up rows keeps the loop going but does not count.
bool KJQOnedDecoder::ExtendTwoSeekPt(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    const int half = HalfDigitCount();
    bool moved = true;
    bool any = false;
    // The thread objects of every step below, looked up once for them all:
    // the stretches between the steps find the same kept one either way.
    const StepThreadObjectsScope<KJQOnedDecoderBase> threadObjects(*this);
    // The steps' lists, kept per thread over the decodes.
    PerThreadLoan<ExtensionPoints> lists;
    // Filled afresh by every NeedToExtendMid.
    std::array<bool, 2> halfDone = {false, false};
    while (moved) {
        if (GiveUpDecode())
            break;
        if (half > 0 && mMidUnitIndex < 0) {
            if (NeedToExtendMid(halfDone)) {
                // The seek point of a full half is put on the guard and reads on into the other
                // half. For EAN-13 with six characters from the start, seek point 0 goes on
                // forwards from the guard towards seek point 3.
                const int mid = halfDone[1] ? GetMidUnit(3) : GetMidUnit(0);
                if (mid >= 0) {
                    mMidUnitIndex = mid;
                    const bool startSide = !halfDone[1];
                    mMidRestartedSeekPt = startSide ? 0 : 3;
                    SeekUnitStartPt& replaced = startSide ? a : b;
                    ResetAllUnitInfoAtGivenCrticalPt(replaced);
                    SeekUnitStartPt fresh;
                    fresh.frontierUnit = mid;
                    fresh.direction = startSide ? 1 : 0;
                    fresh.number = startSide ? 0 : 3;
                    fresh.phase = 0;
                    const OnedUnit& m = mUnitPool[static_cast<size_t>(mid)];
                    if (m.rowValues[0] == m.rowValues[1] && m.rowValues[0] >= 0)
                        fresh.work1 = m.rowValues[0];
                    replaced = fresh;
                }
            }
            if (halfDone[0] && halfDone[1] && mMidUnitIndex < 0)
                break;
        }
        // Asked again because the call above is skipped once the guard is known, and the flags
        // would then be those of an earlier step.
        NeedToExtendMid(halfDone);
        // A complete half takes part only from the middle guard; the seek
        // point restarted there reads the other half and stays in.
        SeekUnitStartPt idle;
        const bool aIdle = half > 0 && a.number == 0 && halfDone[0] && a.frontierUnit != mMidUnitIndex &&
                           mMidRestartedSeekPt != 0;
        const bool bIdle = half > 0 && b.number == 3 && halfDone[1] && b.frontierUnit != mMidUnitIndex &&
                           mMidRestartedSeekPt != 3;
        SeekUnitStartPt stepA = aIdle ? idle : a;
        SeekUnitStartPt stepB = bIdle ? idle : b;
        if (aIdle)
            stepA.number = a.number;
        if (bIdle)
            stepB.number = b.number;
        SeekUnitStartPt newA = stepA, newB = stepB;
        moved = ExtendOneUnit(stepA, stepB, newA, newB, lists.value);
        if (moved) {
            if (newA.frontierUnit != stepA.frontierUnit) {
                a = newA;
                // a runs through the phases 0, 1, 2, 0 and b below through 0, 2, 1, 0, matching
                // the order in ExpandedPositionCode.
                a.phase = a.phase >= 2 ? 0 : a.phase + 1;
                if (a.number == 0)
                    ++mHalfCharCounts[0];
            }
            if (newB.frontierUnit != stepB.frontierUnit) {
                b = newB;
                b.phase = b.phase <= 0 ? 2 : b.phase - 1;
                if (b.number == 3)
                    ++mHalfCharCounts[1];
            }
            any = true;
        } else {
            // Without an agreed unit, rows still marked -2 are lined up with the frontier, and one
            // success repeats the step. The rows of b wait until those of a yield nothing.
            moved = ExtendNoTriedRows(a) || ExtendNoTriedRows(b);
        }
        if (IsDecodeComplete())
            break;
    }
    return any;
}

// Collects the rows' answers as pairs of row and unit and settles on one unit per side from them.
// newA and newB are written only for a side that moved, so the caller must set them to copies of a
// and b first.
bool KJQOnedDecoder::ExtendOneUnit(SeekUnitStartPt& a, SeekUnitStartPt& b, SeekUnitStartPt& newA,
                                   SeekUnitStartPt& newB, ExtensionPoints& lists)
{
    if (a.frontierUnit < 0 && b.frontierUnit < 0)
        return false;
    std::vector<OnedAlignedPtInfo>& pointsA = lists.a;
    std::vector<OnedAlignedPtInfo>& pointsB = lists.b;
    pointsA.clear();
    pointsB.clear();
    const bool pairs = mBarcodeFormat == BF_ITF;
    // The module is the same for every row of the step; only a length first
    // taken from the image during the step changes it. The elements a step
    // covers depend on the format and the seek points alone.
    int lengthSeen = mNormalizeLength;
    int module = NormalisedModule();
    const int elements = ElementsPerStep(&a, &b);
    const StepThreadObjectsScope<KJQOnedDecoderBase> threadObjects(*this);
    for (size_t i = 0; i < mDecodeRows.size(); ++i) {
        // Preset because a row that returns early writes nothing here, and -1 then reads as no
        // answer.
        int outA[2] = {-1, -1};
        int outB[2] = {-1, -1};
        if (mNormalizeLength != lengthSeen) {
            lengthSeen = mNormalizeLength;
            module = NormalisedModule();
        }
        // A row that found nothing for either seek point stays so for the
        // step: reading it again would only write its two -1 marks back.
        const VTRef<KJQOnedRowDecoder>& row = mDecodeRows[i];
        if (row && AnsweredNothing(*row, a) && AnsweredNothing(*row, b))
            continue;
        ExtendSingleRowAtModule(mDecodeRows[i], a, b, outA, outB, module, elements);
        for (int k = 0; k < (pairs ? 2 : 1); ++k) {
            if (outA[k] >= 0)
                pointsA.push_back({static_cast<int>(i), outA[k]});
            if (outB[k] >= 0)
                pointsB.push_back({static_cast<int>(i), outB[k]});
        }
    }
    if (pointsA.empty() && pointsB.empty())
        return false;
    bool moved = false;
    if (!pointsA.empty() && a.frontierUnit >= 0) {
        const int unit = GetUnitByAlignedCriticalPt(a, pointsA, lists.voting);
        if (unit >= 1) {
            newA = a;
            newA.frontierUnit = unit;
            ResetAllUnitInfoAtGivenCrticalPt(a);
            moved = true;
        }
    }
    if (!pointsB.empty() && b.frontierUnit >= 0) {
        const int unit = GetUnitByAlignedCriticalPt(b, pointsB, lists.voting);
        if (unit >= 1) {
            newB = b;
            newB.frontierUnit = unit;
            ResetAllUnitInfoAtGivenCrticalPt(b);
            moved = true;
        }
    }
    return moved;
}

// Goes through all rows rather than stopping at the first success, so that the next step has every
// row that fits.
bool KJQOnedDecoder::ExtendNoTriedRows(SeekUnitStartPt& seek)
{
    if (!Valid(seek) || seek.frontierUnit < 0)
        return false;
    bool any = false;
    for (size_t i = 0; i < mDecodeRows.size(); ++i)
        if (mDecodeRows[i]->triedMarkers[seek.number] == -2 &&
            AlignSeekPtUnitInRow(seek, mDecodeRows[i], static_cast<int>(i)))
            any = true;
    return any;
}

// Works on the last of mDecodeRows, so it belongs right after a row was added. True tells the
// caller that growing again may gain something.
bool KJQOnedDecoder::AlignNewAddRow(bool fromMid, bool finished01, bool finished23)
{
    if (mDecodeRows.empty())
        return false;
    const int rowIndex = static_cast<int>(mDecodeRows.size()) - 1;
    VTRef<KJQOnedRowDecoder>& row = mDecodeRows.back();
    bool any = false;
    for (int n = 0; n < 4; ++n) {
        if (fromMid && ((n <= 1 && finished01) || (n >= 2 && finished23)))
            continue;
        if (!fromMid && (n == 1 || n == 2))
            continue;
        SeekUnitStartPt& seek = mSeekPts[static_cast<size_t>(n)];
        // An outer end not found so far is looked for again now that the new row is there: 1 asks
        // for the start, answered in slot 0, and 2 for the end, answered in slot 1.
        if (seek.frontierUnit < 0) {
            if (n == 0 || n == 3) {
                const std::array<int, 2> placed = DealStartAndEnd(n == 0 ? 1 : 2);
                any = any || placed[n == 0 ? 0 : 1] >= 0;
            }
            continue;
        }
        if (AlignSeekPtUnitInRow(seek, row, rowIndex)) {
            row->triedMarkers[n] = -2;
            any = true;
        }
    }
    return any;
}

bool KJQOnedDecoder::isBarMissing()
{
    // Code 128 characters are all 11 modules wide: a unit spanning far more
    // has swallowed a bar. (The matching module size is 0 for Code 128.)
    std::vector<int> sizes;
    sizes.reserve(mDecodeResultUnitIndexes.size());
    for (int index : mDecodeResultUnitIndexes) {
        const OnedUnit& u = mUnitPool[static_cast<size_t>(index)];
        sizes.push_back(u.endIdx - u.startIdx + 1);
    }
    const size_t n = sizes.size();
    if (n < 2)
        return false;
    std::sort(sizes.begin(), sizes.end());
    // The index leans to the smaller sizes: for 110, 110, 112 and 160 it is 1, which gives 110,
    // and 160 is above 1.4 * 110 = 154, so a bar is missing. Of two units the smaller is the
    // measure.
    const int median = sizes[n / 2 - 1];
    return median > 0 && static_cast<float>(sizes.back()) >= 1.4f * static_cast<float>(median);
}

}  // namespace kjq
}  // namespace veltrosan
