// Voting the rows' answers for one character into a result unit, and placing
// that unit into the result list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQOnedDecoderBase.h"
#include "oned/VotingLists.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;  // 0x1E0
constexpr std::uint64_t kAddOn = BF_TWO_DIGIT_ADD_ON | BF_FIVE_DIGIT_ADD_ON;
// Formats whose characters need three agreeing rows (two from width vectors).
constexpr std::uint64_t kThreeRowMask = BF_CODE_128 | kEanUpcMask;  // 0x1E2
// The DataBar formats whose rows start and stop at finder characters.
constexpr std::uint64_t kFinderFormats = BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL |
                                         BF_GS1_DATABAR_EXPANDED | BF_GS1_DATABAR_EXPANDED_STACKED;
constexpr int kInsertScore = 115;
constexpr int kRowBonus = 28;
constexpr int kPairBonus = 56;
constexpr int kVectorBonus = 30;
constexpr int kRetryFloor = 80;
constexpr int kRetryScore = 116;
// A narrow element and the rows' rounding of its edges.
constexpr float kItfLeftoverModules = 1.25f;

// The rows with a start or stop unit, and the units of theirs that line up.
struct GuardPlacementLists {
    std::vector<int> startRows;
    std::vector<int> stopRows;
    std::vector<OnedAlignedPtInfo> points;
};

bool IsCharacter(int status)
{
    return status != OUS_START && status != OUS_STOP && status != OUS_MIDDLE;
}

}  // namespace

std::pair<int, int> KJQOnedDecoderBase::NormalisedRange(int rowIndex, int unitIdx) const
{
    const KJQOnedRowDecoder& row = *mDecodeRows[static_cast<size_t>(rowIndex)];
    const OnedUnit& unit = mUnitPool[static_cast<size_t>(unitIdx)];
    const int n = static_cast<int>(row.segments.size());
    if (unit.startIdx < 0 || unit.endIdx >= n || unit.startIdx > unit.endIdx)
        return {unit.startIdx, unit.endIdx};
    const auto& first = row.segments[static_cast<size_t>(unit.startIdx)];
    const auto& last = row.segments[static_cast<size_t>(unit.endIdx)];
    // Inclusive end, as the result's units keep it.
    return {first.normalizedStart, last.normalizedStart + last.normalizedLength - 1};
}

int KJQOnedDecoderBase::NormalisedModule() const
{
    if (mNormalizeLength <= 0)
        return 0;
    return static_cast<int>(GetAverModuleSize(-1, -1) * 10000.0f / static_cast<float>(mNormalizeLength));
}

int KJQOnedDecoderBase::UnitTolerance(const OnedUnit& unit, bool forInsertion) const
{
    return UnitTolerance(unit.status, unit.startIdx, unit.endIdx, forInsertion);
}

int KJQOnedDecoderBase::UnitTolerance(int status, int startIdx, int endIdx, bool forInsertion) const
{
    return UnitToleranceAtModule(status, startIdx, endIdx, forInsertion, GetAverModuleSize(-1, -1));
}

int KJQOnedDecoderBase::UnitToleranceAtModule(int status, int startIdx, int endIdx, bool forInsertion,
                                              float module) const
{
    const bool small = module <= 3.0f;
    bool wide = small && (mBarcodeFormat & kEanUpcMask) != 0;
    if (small && !forInsertion && mBarcodeFormat == kAddOn)
        wide = true;
    if (small && forInsertion && (status == OUS_START || status == OUS_STOP))
        wide = true;
    const int floor = !forInsertion && mBarcodeFormat == kAddOn ? 40 : 20;
    const float f = wide ? 0.2f : 0.1f;
    int t = std::max(floor, MathUtils::round(static_cast<float>(endIdx - startIdx) * f));
    if (mNormalizeLength > 0) {
        const int byModule = static_cast<int>(module * 1.2f * 10000.0f / static_cast<float>(mNormalizeLength));
        t = std::max(t, byModule);
    }
    return t;
}

void KJQOnedDecoderBase::AlignSpecialUnit(const std::vector<int>& rowIndexes, int status,
                                          std::vector<OnedAlignedPtInfo>& points)
{
    points.clear();
    points.reserve(rowIndexes.size());
    for (int r : rowIndexes) {
        const KJQOnedRowDecoder& row = *mDecodeRows[static_cast<size_t>(r)];
        const int u = status == OUS_START ? row.startUnitIdx : status == OUS_STOP ? row.endUnitIdx
                                                                                  : row.middleGuardUnitIdx;
        // DataBar finders are characters that stand at the rows' start and stop.
        const bool finder = status != OUS_MIDDLE && (mBarcodeFormat & kFinderFormats) != 0;
        if (u >= 0 && u < static_cast<int>(mUnitPool.size()) &&
            (finder || mUnitPool[static_cast<size_t>(u)].status == status))
            points.push_back({r, u});
    }
    for (size_t a = 0; a < points.size(); ++a) {
        const auto anchor = NormalisedRange(points[a].rowIndex, points[a].value);
        const int tol = MathUtils::round(0.2f * static_cast<float>(anchor.second - anchor.first));
        const auto near = [&](size_t b) {
            const auto other = NormalisedRange(points[b].rowIndex, points[b].value);
            return std::abs(other.first - anchor.first) < tol && std::abs(other.second - anchor.second) < tol;
        };
        // A group is only built for an anchor another point lines up with.
        size_t b = a + 1;
        while (b < points.size() && !near(b))
            ++b;
        if (b == points.size())
            continue;
        // Gathered to the front in place: every member comes from at or
        // past the slot it is written to.
        points[0] = points[a];
        points[1] = points[b];
        size_t n = 2;
        for (++b; b < points.size(); ++b)
            if (near(b))
                points[n++] = points[b];
        points.resize(n);
        return;
    }
    points.clear();
}

int KJQOnedDecoderBase::GetUnitByAlignedCriticalPt(SeekUnitStartPt& seek, std::vector<OnedAlignedPtInfo>& points)
{
    // Lists of one group, kept over the groups and, per thread, over the
    // calls: the vote runs for every character of every extension step.
    PerThreadLoan<VotingLists> loan;
    return GetUnitByAlignedCriticalPt(seek, points, loan.value);
}

int KJQOnedDecoderBase::GetUnitByAlignedCriticalPt(SeekUnitStartPt& seek, std::vector<OnedAlignedPtInfo>& points,
                                                   VotingLists& lists)
{
    // Interleaved 2 of 5 digits come two units a row at seek points 0 and 3,
    // a start or stop unit one a row. Image rows keep stepping over every
    // other guard: neighbouring rows share the grain that forms a false one.
    // Width vectors are lines apart, and with an image to show the quiet zone
    // past each line's guard, every line's guard counts: two lines place it.
    const bool guard = !points.empty() && !IsCharacter(mUnitPool[static_cast<size_t>(points.front().value)].status);
    const bool eachGuard = guard && mFromVectorData && mVectorDataImage != nullptr;
    const bool pairs = mBarcodeFormat == BF_ITF && (seek.number == 0 || seek.number == 3) && !eachGuard;
    const size_t step = pairs ? 2 : 1;
    const int needed = (mBarcodeFormat & kThreeRowMask) != 0 && !mFromVectorData ? 3 : 2;
    const bool bonus = mFromVectorData || (mBarcodeFormat & BF_GS1_DATABAR) != 0;
    std::vector<char>& grouped = lists.grouped;
    grouped.assign(points.size(), 0);
    // Nothing below moves a point's runs or range before the vote is taken:
    // each range is read once for all the groups and sums.
    std::vector<std::pair<int, int>>& ranges = lists.ranges;
    ranges.resize(points.size());
    for (size_t k = 0; k < points.size(); ++k)
        ranges[k] = NormalisedRange(points[k].rowIndex, points[k].value);
    // A group holds each point once at most: its members are written
    // through a pointer into room for all of them, where one appended at a
    // time paid a capacity test and a reload of the list's end.
    std::vector<size_t>& members = lists.members;
    if (members.size() < points.size())
        members.resize(points.size());
    size_t* const memberData = members.data();
    std::vector<int>& list = lists.list;
    std::vector<OnedAlignedPtInfo>& memberPoints = lists.memberPoints;
    memberPoints.clear();
    // A group that waits for more rows only adds pool records: the module
    // statistics hold for every group.
    const float module = GetAverModuleSize(-1, -1);

    for (size_t a = 0; a < points.size(); a += step) {
        if (grouped[a])
            continue;
        const OnedUnit& anchorUnit = mUnitPool[static_cast<size_t>(points[a].value)];
        const std::pair<int, int> anchor = ranges[a];
        const int v = UnitToleranceAtModule(anchorUnit.status, anchor.first, anchor.second, false, module);
        size_t taken = 0;
        memberData[taken++] = a;
        grouped[a] = 1;
        for (size_t b = a + step; b < points.size(); b += step) {
            if (grouped[b])
                continue;
            const OnedUnit& u = mUnitPool[static_cast<size_t>(points[b].value)];
            const std::pair<int, int>& range = ranges[b];
            if (std::abs(range.first - anchor.first) > 2 * v || std::abs(range.second - anchor.second) > 2 * v)
                continue;
            if (u.status != anchorUnit.status)
                continue;
            if (IsCharacter(u.status) && u.candidates[0].charIdx != anchorUnit.candidates[0].charIdx)
                continue;
            grouped[b] = 1;
            memberData[taken++] = b;
        }
        const int n = static_cast<int>(taken);
        if (n < 2)
            continue;
        const size_t* const membersEnd = memberData + taken;

        long starts = 0, ends = 0, sizes = 0, scores = 0;
        for (const size_t* it = memberData; it != membersEnd; ++it) {
            const size_t m = *it;
            const std::pair<int, int>& range = ranges[m];
            const OnedUnit& u = mUnitPool[static_cast<size_t>(points[m].value)];
            starts += range.first;
            ends += range.second;
            sizes += u.candidates[0].moduleSize;
            scores += u.score;
        }
        // Copied in the pool, record to record; it may move as it grows, so
        // the anchor is not read past here.
        const int index = AddOnedUnit(points[a].value);
        OnedUnit& voted = mUnitPool[static_cast<size_t>(index)];
        voted.startIdx = static_cast<int>(starts / n);
        voted.endIdx = static_cast<int>(ends / n);
        voted.candidates[0].moduleSize = static_cast<int>(sizes / n);
        bool pending = true;
        if (n < needed) {
            voted.score = static_cast<int>(scores / 2) + kPairBonus;
        } else {
            voted.score = static_cast<int>(scores / n) + kRowBonus * n + (bonus ? kVectorBonus : 0);
            pending = voted.score < kInsertScore;
        }
        const int votedScore = voted.score;
        const int votedStatus = voted.status;
        // An Interleaved 2 of 5 pair: the space digit is voted beside its bar
        // digit, into the next pool record, and goes in with it.
        list.assign(1, index);
        if (pairs && a + 1 < points.size() && votedStatus == OUS_ITF_BAR_DIGIT &&
            mUnitPool[static_cast<size_t>(points[a + 1].value)].status == OUS_ITF_SPACE_DIGIT) {
            long partnerStarts = 0, partnerEnds = 0;
            int partners = 0;
            for (const size_t* it = memberData; it != membersEnd; ++it) {
                const size_t m = *it;
                if (m + 1 >= points.size())
                    continue;
                const std::pair<int, int>& range = ranges[m + 1];
                partnerStarts += range.first;
                partnerEnds += range.second;
                ++partners;
            }
            const int partnerIndex = AddOnedUnit(points[a + 1].value);
            OnedUnit& partner = mUnitPool[static_cast<size_t>(partnerIndex)];
            partner.startIdx = static_cast<int>(partnerStarts / partners);
            partner.endIdx = static_cast<int>(partnerEnds / partners);
            partner.score = votedScore;
            list.push_back(partnerIndex);
        }

        memberPoints.clear();
        for (const size_t* it = memberData; it != membersEnd; ++it) {
            const size_t m = *it;
            memberPoints.push_back(points[m]);
            if (pairs && m + 1 < points.size())
                memberPoints.push_back(points[m + 1]);
        }
        if (pending) {
            const int slots[2] = {seek.number < 0 ? 1 : seek.number, seek.number < 0 ? 2 : -1};
            for (int slot : slots) {
                if (slot < 0 || slot > 3)
                    continue;
                mSeekPtCriticalUnit[slot] = index;
                mSeekPtAlignedPts[slot] = memberPoints;
            }
            continue;
        }
        if (!AddCriticalPtToDecodeResultAtModule(list, module))
            return -1;
        ResetAllLastExtendUnitInfoAtGivenCriticalPt(seek);
        if (seek.number >= 0 && seek.number <= 3) {
            mSeekPtCriticalUnit[seek.number] = -1;
            mSeekPtAlignedPts[seek.number].clear();
        }
        for (const OnedAlignedPtInfo& p : memberPoints) {
            mUnitPool[static_cast<size_t>(p.value)].flags[0] = true;
            if (seek.number >= 0 && seek.number <= 3)
                mDecodeRows[static_cast<size_t>(p.rowIndex)]->anchorUnits[seek.number] = p.value;
        }
        // It reads neither of the marks above.
        ChangeAlignedRowsInfo(index, memberPoints.data(), memberPoints.size(), seek.direction);
        return index;
    }
    return -1;
}

bool KJQOnedDecoderBase::AddCriticalPtToDecodeResult(std::vector<int>& unitIndexes)
{
    return AddCriticalPtToDecodeResultAtModule(unitIndexes, GetAverModuleSize(-1, -1));
}

bool KJQOnedDecoderBase::AddCriticalPtToDecodeResultAtModule(std::vector<int>& unitIndexes, float module)
{
    if (mDecodeRows.empty() && unitIndexes.empty())
        return false;
    bool any = false;
    for (int idx : unitIndexes) {
        OnedUnit& unit = mUnitPool[static_cast<size_t>(idx)];
        if (unit.score < kInsertScore || unit.status == OUS_UNDECODED)
            continue;
        std::vector<int> replaced;
        const int tolerance = UnitToleranceAtModule(unit.status, unit.startIdx, unit.endIdx, true, module);
        const bool inserted = InsertOnedUnitToDecodeResult(idx, replaced, tolerance);
        mUnitPool[static_cast<size_t>(idx)].insertOutcome = inserted ? 1 : 2;
        any = any || inserted;
    }
    return any;
}

bool KJQOnedDecoderBase::InsertOnedUnitToDecodeResult(int unitIdx, std::vector<int>& replaced, int tolerance)
{
    const int a = tolerance == -1 ? 20 : tolerance;
    std::vector<int>& result = mDecodeResultUnitIndexes;
    auto unitAt = [this, &result](size_t i) -> OnedUnit& { return mUnitPool[static_cast<size_t>(result[i])]; };
    OnedUnit& u = mUnitPool[static_cast<size_t>(unitIdx)];
    if (result.empty())
        return false;
    if (u.status == OUS_START && unitAt(0).status == OUS_START)
        return false;
    if (u.status == OUS_STOP && unitAt(result.size() - 1).status == OUS_STOP)
        return false;

    enum class Outcome { None, Fit, Conflict };
    Outcome outcome = Outcome::None;
    size_t pos = 0;
    for (; pos < result.size() && outcome == Outcome::None; ++pos) {
        const OnedUnit& e = unitAt(pos);
        // Both ends of u past e's end by more than a: u neither fits nor
        // overlaps e by any test below, so the units before u pass at one.
        if (a >= 0 && u.startIdx > e.endIdx + a && u.endIdx > e.endIdx + a)
            continue;
        const int ds = u.startIdx - e.startIdx;
        const int de = u.endIdx - e.endIdx;
        const int ads = std::abs(ds);
        const int ade = std::abs(de);
        if (ads <= a && ade <= a) {
            // Interleaved 2 of 5 pairs tile their neighbours element to
            // element. A pair that leaves more than a narrow element of the
            // gap it fills was read from widths out of step with the true
            // ones (blur shifts one side's rows by two elements), and with
            // no check digit nothing after would refuse the text.
            if (mBarcodeFormat == BF_ITF && e.status == OUS_UNDECODED && IsCharacter(u.status)) {
                const int module = NormalisedModule();
                const float leftover = static_cast<float>(std::max(ads, ade));
                if (module > 0 && leftover > kItfLeftoverModules * static_cast<float>(module))
                    return false;
            }
            u.startIdx = e.startIdx;
            u.endIdx = e.endIdx;
            outcome = Outcome::Fit;
        } else if (ads <= a && u.endIdx < e.endIdx) {
            u.startIdx = e.startIdx;
            outcome = ade >= 2 * a ? Outcome::Fit : Outcome::Conflict;
        } else if (u.startIdx >= e.startIdx && u.endIdx <= e.endIdx) {
            outcome = ads < 2 * a && ade < 2 * a ? Outcome::Conflict : Outcome::Fit;
        } else if (ade <= a && u.startIdx > e.startIdx + a) {
            u.endIdx = e.endIdx;
            outcome = ads >= 2 * a ? Outcome::Fit : Outcome::Conflict;
        } else {
            const bool startsBefore = u.startIdx < e.startIdx - a;
            // A neighbour that only touches e (within a) does not overlap it.
            const bool endsInside = u.endIdx <= e.endIdx + a && u.endIdx > e.startIdx + a;
            const bool startsInside = u.startIdx >= e.startIdx - a && u.startIdx < e.endIdx - a;
            const bool endsAfter = u.endIdx > e.endIdx + a;
            if ((startsBefore && endsInside) || (startsInside && endsAfter))
                outcome = Outcome::Conflict;
        }
        if (outcome != Outcome::None)
            break;
    }
    if (outcome == Outcome::None)
        return false;

    // Only a character of either half can lie on the wrong side of the
    // middle guard: other units need not look for it.
    const bool halfCharacter = u.status == OUS_CHARACTER || u.status == OUS_FURTHER_CHARACTER;
    for (size_t g = 0; halfCharacter && g < result.size(); ++g) {
        if (unitAt(g).status != OUS_MIDDLE)
            continue;
        if ((u.status == OUS_CHARACTER && pos < g) || (u.status == OUS_FURTHER_CHARACTER && pos > g))
            return false;
        break;
    }

    OnedUnit& e = unitAt(pos);
    if (outcome == Outcome::Fit) {
        if (e.status == OUS_UNDECODED)
            return KJQOnedRowDecoder::InsertOnedUnitToDecodeResultUnitSet(this, result, static_cast<int>(pos),
                                                                          unitIdx);
        if (u.startIdx != e.startIdx || u.endIdx != e.endIdx)
            return false;
        if (mBarcodeFormat == BF_ITF) {
            // Each digit of a pair once: a pair already complete takes no second copy.
            const auto samePlace = [&](size_t i, int status) {
                return i < result.size() && unitAt(i).status == status && unitAt(i).startIdx == e.startIdx &&
                       unitAt(i).endIdx == e.endIdx;
            };
            if (u.status == OUS_ITF_SPACE_DIGIT && e.status == OUS_ITF_BAR_DIGIT) {
                if (samePlace(pos + 1, OUS_ITF_SPACE_DIGIT))
                    return false;
                result.insert(result.begin() + static_cast<long>(pos) + 1, unitIdx);
                return true;
            }
            if (u.status == OUS_ITF_BAR_DIGIT && e.status == OUS_ITF_SPACE_DIGIT) {
                if (pos > 0 && samePlace(pos - 1, OUS_ITF_BAR_DIGIT))
                    return false;
                result.insert(result.begin() + static_cast<long>(pos), unitIdx);
                return true;
            }
        }
        if (u.status == e.status && e.score != 0)
            e.score = u.score;
        return false;
    }

    const bool dataBar = (mBarcodeFormat & BF_GS1_DATABAR) != 0;
    if ((e.status == OUS_UNDECODED && !dataBar) || e.score >= u.score)
        return false;
    size_t from = pos, to = pos;
    // Within a of e's edge u only touches the neighbour there (rows round
    // their normalised positions apart); it must not swallow it.
    if (u.startIdx < e.startIdx - a)
        from = static_cast<size_t>(KJQOnedRowDecoder::GetConflitUnitBeginEndIdx(this, static_cast<int>(pos), true,
                                                                                 result, u, a));
    if (u.endIdx > e.endIdx + a)
        to = static_cast<size_t>(KJQOnedRowDecoder::GetConflitUnitBeginEndIdx(this, static_cast<int>(pos), false,
                                                                               result, u, a));
    if (mBarcodeFormat == BF_ITF) {
        if (unitAt(from).status == OUS_ITF_SPACE_DIGIT && from > 0)
            --from;
        if (unitAt(to).status == OUS_ITF_BAR_DIGIT && to + 1 < result.size())
            ++to;
    }
    const int gapStart = unitAt(from).startIdx;
    const int gapEnd = unitAt(to).endIdx;
    for (size_t i = from; i <= to; ++i)
        if (unitAt(i).status != OUS_UNDECODED)
            replaced.push_back(result[i]);
    int gapIdx = -1;
    OnedUnit* gap = GetFirstFreeOnedUnit(gapIdx);
    gap->status = OUS_UNDECODED;
    gap->startIdx = gapStart;
    gap->endIdx = gapEnd;
    gap->score = 0;
    result.erase(result.begin() + static_cast<long>(from), result.begin() + static_cast<long>(to) + 1);
    result.insert(result.begin() + static_cast<long>(from), gapIdx);
    OnedUnit& placed = mUnitPool[static_cast<size_t>(unitIdx)];
    if (std::abs(placed.startIdx - gapStart) <= a)
        placed.startIdx = gapStart;
    if (std::abs(placed.endIdx - gapEnd) <= a)
        placed.endIdx = gapEnd;
    return KJQOnedRowDecoder::InsertOnedUnitToDecodeResultUnitSet(this, result, static_cast<int>(from), unitIdx);
}

bool KJQOnedDecoderBase::NeedToExtendLowScoreUnit()
{
    bool moved = false;
    std::vector<int> list;
    for (int n = 0; n < 4; ++n) {
        const int idx = mSeekPtCriticalUnit[n];
        if (idx < 0 || mUnitPool[static_cast<size_t>(idx)].score < kRetryFloor)
            continue;
        list.assign(1, idx);
        mUnitPool[static_cast<size_t>(idx)].score = kRetryScore;
        if (mBarcodeFormat == BF_ITF && idx + 1 < static_cast<int>(mUnitPool.size())) {
            mUnitPool[static_cast<size_t>(idx) + 1].score = kRetryScore;
            list.push_back(idx + 1);
        }
        SeekUnitStartPt& seek = mSeekPts[static_cast<size_t>(n)];
        if (!AddCriticalPtToDecodeResult(list)) {
            mSeekPtCriticalUnit[n] = -1;
            mSeekPtAlignedPts[n].clear();
            continue;
        }
        if (mUnitPool[static_cast<size_t>(idx)].status == OUS_MIDDLE)
            mMidUnitIndex = idx;
        ResetAllLastExtendUnitInfoAtGivenCriticalPt(seek);
        for (const OnedAlignedPtInfo& p : mSeekPtAlignedPts[n]) {
            mUnitPool[static_cast<size_t>(p.value)].flags[0] = true;
            mDecodeRows[static_cast<size_t>(p.rowIndex)]->anchorUnits[n] = p.value;
            ChangeAlignedRowInfo(idx, p, n == 0 || n == 2 ? 1 : 0);
        }
        seek.frontierUnit = idx;
        seek.direction = n == 0 || n == 2 ? 1 : 0;
        mSeekPtCriticalUnit[n] = -1;
        mSeekPtAlignedPts[n].clear();
        ResetAllUnitInfoAtGivenCrticalPt(seek);
        moved = true;
    }
    return moved;
}

std::array<int, 2> KJQOnedDecoderBase::DealStartAndEnd(int which)
{
    // Kept per thread: the guards are placed again at every extension step.
    PerThreadLoan<GuardPlacementLists> loan;
    GuardPlacementLists& lists = loan.value;
    std::vector<int>& startRows = lists.startRows;
    std::vector<int>& stopRows = lists.stopRows;
    std::vector<OnedAlignedPtInfo>& points = lists.points;
    startRows.clear();
    stopRows.clear();
    GetHasStartOrEndRows(startRows, stopRows, which);
    std::array<int, 2> placed{-1, -1};
    auto place = [this, &points](const std::vector<int>& rows, int status, int number, int direction) {
        AlignSpecialUnit(rows, status, points);
        if (points.size() < 2)
            return -1;
        SeekUnitStartPt& seek = mSeekPts[static_cast<size_t>(number)];
        seek.direction = direction;
        seek.number = number;
        seek.phase = 0;
        const int unit = GetUnitByAlignedCriticalPt(seek, points);
        if (unit < 0)
            return -1;
        seek.frontierUnit = unit;
        seek.work1 = mUnitPool[static_cast<size_t>(unit)].rowValues[0];
        ResetAllUnitInfoAtGivenCrticalPt(seek);
        return unit;
    };
    if (which == -1 || which == 1)
        placed[0] = place(startRows, OUS_START, 0, 1);
    if (which == -1 || which == 2)
        placed[1] = place(stopRows, OUS_STOP, 3, 0);
    return placed;
}

}  // namespace kjq
}  // namespace veltrosan
