/*
 * Builds one row decoder per probe line number and answers the questions asked while a result is
 * extended from row to row. CreateDecodeRows fills mProbeRows in the order of the line numbers,
 * then mRowsByRowNo with the same rows sorted by number. The later helpers work on mDecodeRows,
 * the rows taken up for decoding, and on the shared mUnitPool, into which rows point by index.
 * Extending goes from a row's anchor unit to the segment next to it, then to a check against the
 * row's segment limits.
 */
#include <algorithm>
#include <cstddef>
#include <utility>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/RowNumberOrder.h"
#include "oned/ShortStableSort.h"

namespace veltrosan {
namespace kjq {

void KJQOnedDecoderBase::CreateDecodeRows(bool reverse, int maxRows)
{
    mProbeRows.clear();
    mRowsByRowNo.clear();
    const size_t rows = maxRows > 0 ? std::min(mProbeLineRowNos.size(), static_cast<size_t>(maxRows))
                                    : mProbeLineRowNos.size();
    mProbeRows.reserve(rows);
    mRowsByRowNo.reserve(rows);
    // Nothing writes the rows' runs until the loop ends, and the lists, made
    // room for, drop none of them.
    struct MakingRows {
        RowRunBoundsMemo& memo;
        explicit MakingRows(RowRunBoundsMemo& m) : memo(m) { memo.makingRows = true; }
        // Runs on every way out of the function, the early return and an exception included, since
        // making lives until then; the memo takes the made rows before the flag drops.
        ~MakingRows()
        {
            memo.HoldMadeRows();
            memo.makingRows = false;
        }
    } making(mRowRunBounds);
    for (int rowNo : mProbeLineRowNos) {
        if (maxRows > 0 && static_cast<int>(mProbeRows.size()) >= maxRows)
            break;
        VTRef<KJQOnedRowDecoder> row = CreateRowDecoder(rowNo, reverse);
        row->segmentCount = static_cast<int>(row->segments.size());
        mProbeRows.push_back(std::move(row));
    }
    // By number once all are made (nothing reads the list while they are),
    // rows of one number in the order made. VisitByRowNo hands out the
    // list's own entries, so each one's place is where it lies.
    mRowsByRowNoPlaces.count = 0;
    const auto add = [this](const VTRef<KJQOnedRowDecoder>& row) {
        mRowsByRowNo.push_back(row);
        mRowsByRowNoPlaces.Add(static_cast<size_t>(&row - mProbeRows.data()));
    };
    if (VisitByRowNo(mProbeRows, [](const KJQOnedRowDecoder&) { return true; }, add))
        return;
    // Anything add has put in the list so far is overwritten here. The sort is stable, so numbers
    // 40, 20, 40 become 20 and then both 40s in the order made.
    mRowsByRowNo.assign(mProbeRows.begin(), mProbeRows.end());
    ShortStableSort(mRowsByRowNo, 0, [](const VTRef<KJQOnedRowDecoder>& a, const VTRef<KJQOnedRowDecoder>& b) {
        return a->rowNo < b->rowNo;
    });
}

namespace {

// The ends of the probe row on rowNo: across the bar region, else the image.
void ProbeRowEnds(const VTArrayRef<int>& barRegion, const VTRef<VTMatrix>& image, int rowNo, VTPoint_<int>* pts)
{
    // With neither region nor image both ends stay at x = 0. The image's end is its last column,
    // so 640 columns give 639.
    int x0 = 0;
    int x1 = 0;
    if (barRegion.size() >= 2) {
        x0 = barRegion[0];
        x1 = barRegion[1];
    } else if (image) {
        x1 = image->cols() - 1;
    }
    pts[0] = VTPoint_<int>(x0, rowNo);
    pts[1] = VTPoint_<int>(x1, rowNo);
}

}  // namespace

VTRef<KJQOnedRowDecoder> KJQOnedDecoderBase::CreateRowDecoder(int rowNo, bool reverse)
{
    VTPoint_<int> pts[2];
    ProbeRowEnds(mBarRegionRange, mBinImage, rowNo, pts);
    VTRef<KJQOnedRowDecoder> row = MakeRef<KJQOnedRowDecoder>(this, pts, reverse);
    row->SetRowNo(rowNo);
    return row;
}

int KJQOnedDecoderBase::CountRowDecoderRuns(int rowNo, bool reverse)
{
    // The row's image and line as the row decoder takes them; measuring on
    // grey and normalising move runs but keep their number.
    const VTMatrix* image = GetCodeAreaBinImage();
    if (image == nullptr || image->empty())
        return 0;
    VTPoint_<int> pts[2];
    ProbeRowEnds(mBarRegionRange, mBinImage, rowNo, pts);
    return CountRowRuns(VT_BinaryImageProbeLine::ParameterObject(image, reverse ? pts[1] : pts[0],
                                                                 reverse ? pts[0] : pts[1]));
}

// Gives the place in mDecodeRows, not in mProbeRows; of rows sharing a number the first wins.
int KJQOnedDecoderBase::GetRowByRowNo(int rowNo) const
{
    for (size_t i = 0; i < mDecodeRows.size(); ++i)
        if (mDecodeRows[i]->rowNo == rowNo)
            return static_cast<int>(i);
    return -1;
}

int KJQOnedDecoderBase::GetExtendSegPos(SeekUnitStartPt& seekPt, VTRef<KJQOnedRowDecoder>& row)
{
    if (!row || seekPt.number < 0 || seekPt.number > 3)
        return -1;
    const int u = row->anchorUnits[seekPt.number];
    if (u < 0 || u >= static_cast<int>(mUnitPool.size()))
        return -1;
    const OnedUnit& unit = mUnitPool[static_cast<size_t>(u)];
    // The segment just past the anchor unit: one covering 6 to 11 gives 12 toward the stop and 5
    // toward the start. A unit that begins at segment 0 gives -1 toward the start, the same value
    // as a failure.
    return seekPt.direction == 1 ? unit.endIdx + 1 : unit.startIdx - 1;
}

// The last of count segments beginning at position goes into reached, even when the answer is
// true. Toward the stop, 12 with a count of 6 gives 17, inside if lastSeg is at least 17; a count
// of 1 stays on position and counts as beyond.
bool KJQOnedDecoderBase::IsBeyondBoundary(SeekUnitStartPt seekPt, VTRef<KJQOnedRowDecoder>& row, int& position,
                                          int& reached, int count)
{
    bool inside = false;
    if (seekPt.direction == 1) {
        reached = position + count - 1;
        inside = reached > position && reached <= row->lastSeg;
    } else {
        reached = position - count + 1;
        inside = reached < position && reached >= row->firstSeg;
    }
    return !inside;
}

void KJQOnedDecoderBase::ResetAllUnitInfoAtGivenCrticalPt(SeekUnitStartPt& seekPt)
{
    if (seekPt.number < 0 || seekPt.number > 3)
        return;
    for (auto& row : mDecodeRows)
        row->triedMarkers[seekPt.number] = -2;
}

void KJQOnedDecoderBase::ResetAllLastExtendUnitInfoAtGivenCriticalPt(SeekUnitStartPt& seekPt)
{
    if (seekPt.number < 0 || seekPt.number > 3)
        return;
    for (auto& row : mDecodeRows)
        row->anchorUnits[seekPt.number] = -1;
}

// Returns the segment's length, with its centre in point, or -1 with point at (0, rowNo). Without
// a valid unit on that side, the outermost segment of colour 255 stands in.
int GetStartEndPatternFirstSegmentCenterPt(KJQOnedDecoderBase* decoder, const KJQOnedRowDecoder& row, bool stopSide,
                                           bool reversed, VTPoint_<int>& point)
{
    int seg = -1;
    const int unitIdx = stopSide ? row.endUnitIdx : row.startUnitIdx;
    if (unitIdx >= 0 && unitIdx < static_cast<int>(decoder->mUnitPool.size())) {
        const OnedUnit& unit = decoder->mUnitPool[static_cast<size_t>(unitIdx)];
        seg = stopSide ? unit.endIdx : unit.startIdx;
    } else {
        const int n = static_cast<int>(row.segments.size());
        for (int k = 0; k < n && seg < 0; ++k) {
            const int i = stopSide ? n - 1 - k : k;
            if (row.segments[static_cast<size_t>(i)].color == 255)
                seg = i;
        }
        if (seg < 0) {
            point = VTPoint_<int>(0, row.rowNo);
            return -1;
        }
    }
    // An index taken from a unit has not been checked against this row's segments until here.
    if (seg < 0 || seg >= static_cast<int>(row.segments.size())) {
        point = VTPoint_<int>(0, row.rowNo);
        return -1;
    }
    const auto& s = row.segments[static_cast<size_t>(seg)];
    point = VTPoint_<int>(CalcSegmentCenterPos(s, reversed), row.rowNo);
    return s.length;
}

}  // namespace kjq
}  // namespace veltrosan
