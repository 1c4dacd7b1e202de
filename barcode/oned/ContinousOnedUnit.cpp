/*
 * Finds the span covered by a run of units, held as indices into the decoder's unit pool.
 */
#include "oned/ContinousOnedUnit.h"

#include <algorithm>

#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

void ContinousOnedUnit::GetBeginEndPos(KJQOnedDecoderBase* decoder, int& begin, int& end) const
{
    // begin and end stay untouched here, so callers should preset them.
    if (units.empty() || decoder == nullptr)
        return;
    const OnedUnit& first = decoder->mUnitPool[static_cast<size_t>(units.front())];
    const OnedUnit& last = decoder->mUnitPool[static_cast<size_t>(units.back())];
    // Min and max make the result independent of whether the units run forwards or backwards.
    begin = std::min(first.startIdx, last.startIdx);
    end = std::max(first.endIdx, last.endIdx);
}

}  // namespace kjq
}  // namespace veltrosan
