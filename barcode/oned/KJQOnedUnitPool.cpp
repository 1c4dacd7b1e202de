#include <algorithm>
#include <cstddef>

#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

[[gnu::noinline]] void KJQOnedDecoderBase::AddUnitGrowingPool()
{
    // The units of a decode fit the reserve, taken on the first unit so that
    // decoders without units allocate nothing; a larger decode grows the
    // pool, and its units stay addressed by index.
    mUnitPool.reserve(std::max(kOnedUnitPoolReserve, 2 * mUnitPool.capacity()));
    // emplace, not emplace_back: a second user of the vector's own growth
    // keeps that out of the common take's insertion, which would otherwise
    // save and restore six registers on every take.
    mUnitPool.emplace(mUnitPool.end());
}

OnedUnit* KJQOnedDecoderBase::GetFirstFreeOnedUnit(int& index, bool* blank)
{
    // Only a record past the ones handed out before is added, built in
    // place: its clearing stores constants, where a copy of a blank record
    // loads every field first. The pool grows out of line, so that the
    // common take stays a few stores.
    const bool added = mUsedUnitCount >= static_cast<int>(mUnitPool.size());
    if (added) {
        if (mUnitPool.size() == mUnitPool.capacity())
            AddUnitGrowingPool();
        else
            mUnitPool.emplace_back();
    }
    if (blank != nullptr)
        *blank = added;
    OnedUnit& unit = mUnitPool[static_cast<size_t>(mUsedUnitCount)];
    unit.poolIndex = mUsedUnitCount;
    index = mUsedUnitCount++;
    return &unit;
}

int KJQOnedDecoderBase::AddOnedUnit(const OnedUnit& unit)
{
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const int index = mUsedUnitCount++;
    if (index >= static_cast<int>(mUnitPool.size()))
        mUnitPool.push_back(unit);
    else
        mUnitPool[static_cast<size_t>(index)] = unit;
    mUnitPool[static_cast<size_t>(index)].poolIndex = index;
    return index;
}

int KJQOnedDecoderBase::AddOnedUnit(int from)
{
    // Reserved before the record is read: a growing pool would move it.
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const int index = mUsedUnitCount++;
    // A push of one of its own records is safe for the vector, should it grow.
    if (index >= static_cast<int>(mUnitPool.size()))
        mUnitPool.push_back(mUnitPool[static_cast<size_t>(from)]);
    else if (index != from)
        mUnitPool[static_cast<size_t>(index)] = mUnitPool[static_cast<size_t>(from)];
    mUnitPool[static_cast<size_t>(index)].poolIndex = index;
    return index;
}

void KJQOnedDecoderBase::AddOnedUnits(int from, int end)
{
    if (from >= end)
        return;
    if (mUnitPool.capacity() < kOnedUnitPoolReserve)
        mUnitPool.reserve(kOnedUnitPoolReserve);
    const size_t count = static_cast<size_t>(end - from);
    const size_t size = mUnitPool.size();
    // Only records appended to a pool with room for them all are copied
    // in one pass: no growth moves the records read.
    if (static_cast<size_t>(mUsedUnitCount) != size || size + count > mUnitPool.capacity() ||
        static_cast<size_t>(end) > size) {
        for (int k = from; k < end; ++k)
            AddOnedUnit(k);
        return;
    }
    for (int k = from; k < end; ++k) {
        mUnitPool.push_back(mUnitPool[static_cast<size_t>(k)]);
        mUnitPool.back().poolIndex = mUsedUnitCount++;
    }
}

bool KJQOnedDecoderBase::FreeOnedUnit()
{
    // Nothing to free at 0: the record below the first does not exist.
    if (mUsedUnitCount <= 0)
        return false;
    --mUsedUnitCount;
    mUnitPool[static_cast<size_t>(mUsedUnitCount)].ResetUnit();
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
