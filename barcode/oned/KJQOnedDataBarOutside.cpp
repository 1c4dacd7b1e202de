// The characters beyond a DataBar symbol's outermost finders: every row is
// asked for the one next to its finder and the answers are voted.
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

// Each row may offer one point per seek point, and the unit found from those points is stored by
// seek point and direction: slots 0 and 1 for a, 2 and 3 for b, the odd slot for direction 1. True
// when at least one unit was stored.
bool KJQOnedDecoderBase::ExtendDatabarUnit(SeekUnitStartPt& a, SeekUnitStartPt& b)
{
    if (a.frontierUnit < 0 && b.frontierUnit < 0)
        return false;
    std::vector<OnedAlignedPtInfo> pointsA, pointsB;
    for (size_t i = 0; i < mDecodeRows.size(); ++i) {
        int out[2] = {-1, -1};
        ExtendSingleRowOutside(mDecodeRows[i], a, b, out);
        if (out[0] >= 0)
            pointsA.push_back({static_cast<int>(i), out[0]});
        if (out[1] >= 0)
            pointsB.push_back({static_cast<int>(i), out[1]});
    }
    // Removes an undecoded unit from one end of the result once a character is found beyond that
    // end. The last remaining unit is never removed, so the result does not become empty here.
    const auto dropUndecoded = [this](bool front) {
        if (mDecodeResultUnitIndexes.size() < 2)
            return;
        const int index = front ? mDecodeResultUnitIndexes.front() : mDecodeResultUnitIndexes.back();
        if (mUnitPool[static_cast<size_t>(index)].status != OUS_UNDECODED)
            return;
        if (front)
            mDecodeResultUnitIndexes.erase(mDecodeResultUnitIndexes.begin());
        else
            mDecodeResultUnitIndexes.pop_back();
    };
    bool found = false;
    if (!pointsA.empty() && a.frontierUnit >= 0) {
        const int unit = GetUnitByAlignedCriticalPt(a, pointsA);
        // Index 0 counts as nothing found, like a negative one.
        if (unit >= 1) {
            if (a.direction == 1) {
                mOutsideExtendUnits[1] = unit;
            } else {
                mOutsideExtendUnits[0] = unit;
                dropUndecoded(true);
            }
            found = true;
        }
    }
    if (!pointsB.empty() && b.frontierUnit >= 0) {
        const int unit = GetUnitByAlignedCriticalPt(b, pointsB);
        if (unit >= 1) {
            // For b it is direction 1 that leads past the back of the result; for a it is the
            // other direction that leads past the front.
            if (b.direction == 1) {
                mOutsideExtendUnits[3] = unit;
                dropUndecoded(false);
            } else {
                mOutsideExtendUnits[2] = unit;
            }
            found = true;
        }
    }
    return found;
}

}  // namespace kjq
}  // namespace veltrosan
