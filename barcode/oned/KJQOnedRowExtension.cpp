// Growing the result from its two ends (and for EAN/UPC from the middle
// guard) one character at a time, asking every decode row for it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/ExtensionPoints.h"
#include "oned/KJQIFragmentDecoder.h"
#include "oned/KJQOnedDecoder.h"
#include "oned/KeptStretchStep.h"
#include "oned/SpareUnitList.h"
#include "oned/StepThreadObjects.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr std::uint64_t kEanUpcFullMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;
constexpr std::uint64_t kAddOn = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;

// The rows with a middle guard, and the guards of theirs that line up.
struct MiddleGuardLists {
    std::vector<int> rows;
    std::vector<OnedAlignedPtInfo> points;
};

bool Valid(const SeekUnitStartPt& s)
{
    return s.number >= 0 && s.number <= 3;
}

// True when the row has answered the seek point with nothing already, or
// the seek point has no row slot.
bool AnsweredNothing(const KJQOnedRowDecoder& row, const SeekUnitStartPt& s)
{
    return !Valid(s) || row.triedMarkers[s.number] == -1;
}

}  // namespace

int OnedCharacterElements(std::uint64_t f, int dataBarElements)
{
    switch (f) {
    case BF_UPC_A:
    case BF_EAN_13:
    case BF_EAN_8:
    case BF_UPC_E:
        return 4;
    case BF_CODE_128:
    case BF_CODE_93:
    case BF_CODE_11:
    case BF_MATRIX_25:
        return 6;
    case BF_CODABAR:
    case BF_MSI_CODE:
        return 8;
    case BF_CODE_39:
    case BF_ITF:
    case BF_INDUSTRIAL_25:
        return 10;
    case BF_GS1_DATABAR_LIMITED:
        return 14;
    default:
        return (f & BF_GS1_DATABAR) != 0 && (f & ~BF_GS1_DATABAR) == 0 ? dataBarElements : -1;
    }
}

int KJQOnedDecoder::ElementsPerStep(const SeekUnitStartPt* a, const SeekUnitStartPt* b) const
{
    const std::uint64_t f = mBarcodeFormat;
    if ((f & kEanUpcMask) != 0 && (f & ~kEanUpcMask) == 0)
        return 4;
    if (f != 0 && (f & ~kAddOn) == 0)
        return 4;
    if (f == BF_GS1_DATABAR_EXPANDED || f == BF_GS1_DATABAR_EXPANDED_STACKED)
        return a != nullptr && b != nullptr && a->phase == 2 && b->phase == 1 ? 5 : 8;
    // Only DataBar Limited steps over whole DataBar characters.
    if ((f & BF_GS1_DATABAR) != 0 && f != BF_GS1_DATABAR_LIMITED)
        return -1;
    return OnedCharacterElements(f, -1);
}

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

int KJQOnedDecoder::HalfDigitCount() const
{
    if (mBarcodeFormat == BF_EAN_8)
        return 4;
    if (mBarcodeFormat == BF_EAN_13 || mBarcodeFormat == BF_UPC_A)
        return 6;
    return 0;
}

bool KJQOnedDecoder::IsFinishedSeekPt(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    if (a.frontierUnit < 0 || b.frontierUnit < 0 || mNormalizeLength <= 0)
        return false;
    const OnedUnit& own = mUnitPool[static_cast<size_t>(a.frontierUnit)];
    const OnedUnit& partner = mUnitPool[static_cast<size_t>(b.frontierUnit)];
    const int limit = static_cast<int>(2.0f * GetAverModuleSize(-1, -1) * 10000.0f / static_cast<float>(mNormalizeLength));
    // Seek points facing each other: the gap lies between the lower one's end
    // and the higher one's start.
    const OnedUnit& lo = own.startIdx <= partner.startIdx ? own : partner;
    const OnedUnit& hi = own.startIdx <= partner.startIdx ? partner : own;
    return std::abs(hi.startIdx - lo.endIdx) < limit;
}

bool KJQOnedDecoder::ExtendAndDecode(bool reverse)
{
    mLastAddedRowIndex = -1;
    const int first = (mBarcodeFormat & kEanUpcMask) != 0 || GetAverModuleSize(-1, -1) < 2.0f ? 5 : 3;
    for (int i = 0; i < first; ++i)
        AddOneMoreRow(false);

    DealStartAndEnd(-1);
    if (GiveUpDecode())
        return false;
    SeekUnitStartPt saved0 = mSeekPts[0];
    SeekUnitStartPt saved3 = mSeekPts[3];
    ExtendTwoSeekPt(mSeekPts[0], mSeekPts[3]);
    if (GiveUpDecode())
        return false;

    if (!IsDecodeComplete()) {
        bool fromMid = ExtendRowFromMid();
        auto extendMiddlePairs = [this, &fromMid]() { ExtendMiddlePairs(fromMid); };
        if (fromMid)
            extendMiddlePairs();
        while (!IsDecodeComplete()) {
            if (GiveUpDecode())
                return false;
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
            moved = ExtendNoTriedRows(a) || ExtendNoTriedRows(b);
        }
        if (IsDecodeComplete())
            break;
    }
    return any;
}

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

bool KJQOnedDecoder::ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b,
                                     int* outA, int* outB)
{
    return ExtendSingleRowAtModule(row, a, b, outA, outB, NormalisedModule(), ElementsPerStep(&a, &b));
}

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
        const int gap = fb->startIdx - fa->endIdx - 1;
        if (gap < s) {
            row->triedMarkers[a.number] = -1;
            row->triedMarkers[b.number] = -1;
            return false;
        }
        shared = gap == s;
    } else if (fa != nullptr && b.frontierUnit >= 0) {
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
            const int elements = position < 0 ? s : (position == 0 ? 5 : 8);
            row->ReCalculateSegments(elements, seek.number);
            // The runs are renormalised all the same, but from no anchor
            // the search finds nothing: a row that lost its alignment is
            // asked again at every step.
            if (row->anchorUnits[seek.number] >= 0 || mExtendsWithoutAnchor)
                CalNextUnitSegments(seek, row, elements, out);
        } else if (tried >= 0) {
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
    if (Valid(a))
        row->triedMarkers[a.number] = outA[0];
    if (Valid(b))
        row->triedMarkers[b.number] = outB[0];
    return outA[0] != -1 || outB[0] != -1;
}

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
    if (IsBeyondBoundary(seek, row, p, reached, elements))
        return false;
    bool second = false;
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
        for (size_t k = 0; k < units.size(); ++k)
            out[k] = units[k];
        return true;
    };
    if (mStepObjects != nullptr) {
        ContinousOnedUnit& run = *mStepObjects->run;
        run.units.clear();
        return decodeInto(run);
    }
    ContinousOnedUnit run;
    const SpareUnitList spare(run.units);
    return decodeInto(run);
}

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

bool KJQOnedDecoder::ExtendRowFromMid()
{
    if ((mBarcodeFormat & 0xFF) < 0x20 || (mBarcodeFormat & kEanUpcFullMask) == 0 || mMidUnitIndex != -1)
        return false;
    mMidUnitIndex = GetMidUnit(-1);
    if (mMidUnitIndex < 0)
        return false;
    const OnedUnit& m = mUnitPool[static_cast<size_t>(mMidUnitIndex)];
    const int work = m.rowValues[0] == m.rowValues[1] && m.rowValues[0] >= 0 ? m.rowValues[0] : -1;
    SeekUnitStartPt left, right;
    left.frontierUnit = right.frontierUnit = mMidUnitIndex;
    left.direction = 0;
    left.number = 1;
    right.direction = 1;
    right.number = 2;
    left.phase = right.phase = 0;
    left.work1 = right.work1 = work;
    mSeekPts[1] = left;
    mSeekPts[2] = right;
    return true;
}

int KJQOnedDecoder::GetMidUnit(int seekPtNo)
{
    // Kept per thread: the middle guard is looked for at every step from the middle.
    PerThreadLoan<MiddleGuardLists> loan;
    std::vector<int>& rows = loan.value.rows;
    std::vector<OnedAlignedPtInfo>& points = loan.value.points;
    rows.clear();
    rows.reserve(mDecodeRows.size());
    for (size_t i = 0; i < mDecodeRows.size(); ++i) {
        KJQOnedRowDecoder& row = *mDecodeRows[i];
        if (seekPtNo == -1) {
            row.SeekCriticalPt(3);
            if (row.middleGuardUnitIdx >= 0)
                rows.push_back(static_cast<int>(i));
            continue;
        }
        const int reached = row.anchorUnits[seekPtNo];
        if (reached < 0 || reached >= static_cast<int>(mUnitPool.size()))
            continue;
        const OnedUnit& u = mUnitPool[static_cast<size_t>(reached)];
        const int from = seekPtNo == 0 ? u.endIdx + 1 : u.startIdx - 5;
        const int to = from + 4;
        if (from < row.firstSeg || to > row.lastSeg || from < 0 || to >= static_cast<int>(row.segments.size())) {
            row.triedMarkers[seekPtNo] = -1;
            continue;
        }
        row.ReCalculateSegments(5, seekPtNo);
        if (row.FindMiddleGuardPattern(nullptr, from, to) && row.middleGuardUnitIdx >= 0) {
            row.triedMarkers[seekPtNo] = row.middleGuardUnitIdx;
            rows.push_back(static_cast<int>(i));
        } else {
            row.triedMarkers[seekPtNo] = -1;
        }
    }
    AlignSpecialUnit(rows, OUS_MIDDLE, points);
    if (points.size() < 2)
        return -1;
    SeekUnitStartPt fresh;
    SeekUnitStartPt& seek = seekPtNo < 0 ? fresh : mSeekPts[static_cast<size_t>(seekPtNo)];
    return GetUnitByAlignedCriticalPt(seek, points);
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
    const int median = sizes[n / 2 - 1];
    return median > 0 && static_cast<float>(sizes.back()) >= 1.4f * static_cast<float>(median);
}

}  // namespace kjq
}  // namespace veltrosan
