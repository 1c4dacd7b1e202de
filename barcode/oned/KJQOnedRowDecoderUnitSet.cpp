// A row's unit set: where a unit goes in it and the units it displaces.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"
#include "oned/OnedUnit.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kItfBarFlag = 0x10;
constexpr int kItfSpaceFlag = 0x20;

bool SameUnit(const OnedUnit& a, const OnedUnit& b)
{
    return a.status == b.status && IsPosSame(a, b);
}

// Inserts value before entry pos. A row's placements land near the end of
// its set: the few entries after them are carried along one by one, where a
// call to move them cost more than the moves (a plain shift loop becomes one).
void InsertBefore(std::vector<int>& set, std::size_t pos, int value)
{
    int carried = value;
    for (std::size_t k = pos; k < set.size(); ++k)
        std::swap(set[k], carried);
    set.push_back(carried);
}

}  // namespace

bool IsPosSame(const OnedUnit& a, const OnedUnit& b)
{
    return a.startIdx == b.startIdx && a.endIdx == b.endIdx;
}

OnedUnit& KJQOnedRowDecoder::Unit(int index) const
{
    return decoder->mUnitPool[static_cast<size_t>(index)];
}

int KJQOnedRowDecoder::UnitPos(int unitIdx) const
{
    const auto it = std::find(unitSet.begin(), unitSet.end(), unitIdx);
    return it == unitSet.end() ? -1 : static_cast<int>(it - unitSet.begin());
}

int KJQOnedRowDecoder::PlaceInSetFrom(KJQOnedDecoderBase* owner, int unitIdx, int from)
{
    if (owner == nullptr || unitIdx < 0 || unitIdx >= static_cast<int>(owner->mUnitPool.size()))
        return -1;
    auto refuse = [&]() {
        Unit(unitIdx).insertOutcome = 2;
        return -1;
    };
    int pos = from;
    auto placed = [&]() {
        Unit(unitIdx).insertOutcome = 1;
        return pos;
    };
    // The pool grows only in the placement, after the last read of u.
    const OnedUnit& u = Unit(unitIdx);
    if (!unitSet.empty()) {
        if (u.status == OUS_START && Unit(unitSet.front()).status == OUS_START)
            return refuse();
        if (u.status == OUS_STOP && Unit(unitSet.back()).status == OUS_STOP)
            return refuse();
    }
    const int n = static_cast<int>(unitSet.size());
    while (pos < n && !(Unit(unitSet[static_cast<size_t>(pos)]).startIdx <= u.startIdx &&
                        u.endIdx <= Unit(unitSet[static_cast<size_t>(pos)]).endIdx))
        ++pos;
    if (pos == n)
        return refuse();
    OnedUnit& w = Unit(unitSet[static_cast<size_t>(pos)]);
    if (w.status == OUS_UNDECODED) {
        // A character or middle guard at the gap's head leaves the rest of
        // the gap in the gap's record: as a new one it would be blank, and a
        // row reads its gaps for their range, status, score and first
        // candidate's element count alone (a kept probe search maps the
        // row's gap itself). Only while no freed record waits, so that the
        // later units are handed the records they were before.
        if (u.startIdx == w.startIdx && u.endIdx < w.endIdx && u.status != OUS_START && u.status != OUS_STOP &&
            owner->mUsedUnitCount == static_cast<int>(owner->mUnitPool.size())) {
            w.startIdx = u.endIdx + 1;
            w.score = 0;
            w.candidates[0].elementCount = 0;
            InsertBefore(unitSet, static_cast<std::size_t>(pos), unitIdx);
            return placed();
        }
        InsertOnedUnitToDecodeResultUnitSet(owner, unitSet, pos, unitIdx);
        return placed();
    }
    if (u.startIdx != w.startIdx || u.endIdx != w.endIdx)
        return refuse();
    // The two digits of an Interleaved 2 of 5 pair share their segments:
    // bar digit first, space digit after it, each once.
    if ((w.status & kItfBarFlag) && (u.status & kItfSpaceFlag)) {
        if (pos + 1 < n && SameUnit(Unit(unitSet[static_cast<size_t>(pos + 1)]), u))
            return refuse();
        InsertBefore(unitSet, static_cast<std::size_t>(pos) + 1, unitIdx);
        return placed();
    }
    if ((w.status & kItfSpaceFlag) && (u.status & kItfBarFlag)) {
        if (pos > 0 && SameUnit(Unit(unitSet[static_cast<size_t>(pos - 1)]), u))
            return refuse();
        InsertBefore(unitSet, static_cast<std::size_t>(pos), unitIdx);
        return placed();
    }
    if (w.status != u.status) {
        InsertOnedUnitToDecodeResultUnitSet(owner, unitSet, pos, unitIdx);
        return placed();
    }
    if (w.score != 0)
        w.score = u.score;
    return refuse();
}

bool KJQOnedRowDecoder::InsertOnedUnitToDecodeResultUnitSet(KJQOnedDecoderBase* owner, std::vector<int>& set,
                                                            int pos, int unitIdx)
{
    if (owner == nullptr || pos < 0 || pos >= static_cast<int>(set.size()))
        return true;
    auto& pool = owner->mUnitPool;
    const int wIdx = set[static_cast<size_t>(pos)];
    const int wFirst = pool[static_cast<size_t>(wIdx)].startIdx;
    const int wLast = pool[static_cast<size_t>(wIdx)].endIdx;
    const int uFirst = pool[static_cast<size_t>(unitIdx)].startIdx;
    const int uLast = pool[static_cast<size_t>(unitIdx)].endIdx;
    const int status = pool[static_cast<size_t>(unitIdx)].status;
    // New gaps come from the pool, which may move: indexes only from here on.
    auto newGap = [owner](int from, int to) {
        int index = -1;
        OnedUnit* gap = owner->GetFirstFreeOnedUnit(index);
        gap->status = OUS_UNDECODED;
        gap->startIdx = from;
        gap->endIdx = to;
        return index;
    };
    if (status == OUS_START) {
        set.erase(set.begin(), set.begin() + pos + 1);
        set.insert(set.begin(), unitIdx);
        if (uLast < wLast)
            InsertBefore(set, 1, newGap(uLast + 1, wLast));
        return true;
    }
    if (status == OUS_STOP) {
        set.erase(set.begin() + pos + 1, set.end());
        if (uFirst > wFirst)
            pool[static_cast<size_t>(wIdx)].endIdx = uFirst - 1;
        else
            set.pop_back();
        set.push_back(unitIdx);
        return true;
    }
    if (uLast > wLast) {
        set[static_cast<size_t>(pos)] = unitIdx;
        return true;
    }
    int at = pos;
    if (uFirst > wFirst) {
        pool[static_cast<size_t>(wIdx)].endIdx = uFirst - 1;
        InsertBefore(set, static_cast<std::size_t>(++at), unitIdx);
    } else {
        set[static_cast<size_t>(at)] = unitIdx;
    }
    if (uLast < wLast)
        InsertBefore(set, static_cast<std::size_t>(at) + 1, newGap(uLast + 1, wLast));
    return true;
}

int KJQOnedRowDecoder::GetConflitUnitBeginEndIdx(KJQOnedDecoderBase* owner, int pos, bool backward,
                                                 std::vector<int>& set, const OnedUnit& unit, int tolerance)
{
    const int n = static_cast<int>(set.size());
    const int step = backward ? -1 : 1;
    int i = pos + step;
    if (owner == nullptr || i < 0 || i >= n)
        return pos;
    int looked = i;
    for (; i >= 0 && i < n; i += step) {
        looked = i;
        const OnedUnit& e = owner->mUnitPool[static_cast<size_t>(set[static_cast<size_t>(i)])];
        if (backward ? e.startIdx - tolerance <= unit.startIdx : e.endIdx + tolerance >= unit.endIdx)
            return i;
    }
    return looked;
}

}  // namespace kjq
}  // namespace veltrosan
