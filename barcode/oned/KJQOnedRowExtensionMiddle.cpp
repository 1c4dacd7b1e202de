// Growing EAN/UPC results from the middle guard: the rows' guards lined
// up into the unit the two inner seek points start from.
#include <vector>

#include "falvex/BarcodeFormats.h"
#include "oned/EanUpcFormatMasks.h"
#include "oned/KJQOnedDecoder.h"
#include "ostrune/PerThread.h"

namespace veltrosan {
namespace kjq {

namespace {

// The rows with a middle guard, and the guards of theirs that line up.
struct MiddleGuardLists {
    std::vector<int> rows;
    std::vector<OnedAlignedPtInfo> points;
};

}  // namespace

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

}  // namespace kjq
}  // namespace veltrosan
