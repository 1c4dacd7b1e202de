// A probe row's missing start or stop point taken from the rows on either side of it.
#include <cstddef>
#include <utility>
#include <vector>

#include "oned/KJQOnedDecoderBase.h"
#include "oned/KJQOnedRowDecoder.h"

namespace veltrosan {
namespace kjq {

namespace {

// The first of the rows with the row number, or the rows' count.
int RowIndexOf(const std::vector<VTRef<KJQOnedRowDecoder>>& rows, int rowNo)
{
    // Four rows a step, the end of the list tested once for them: asked
    // for every row the alignment adjusts, the walk was mostly its tests.
    const int n = static_cast<int>(rows.size());
    const VTRef<KJQOnedRowDecoder>* const r = rows.data();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        if (r[i]->rowNo == rowNo)
            return i;
        if (r[i + 1]->rowNo == rowNo)
            return i + 1;
        if (r[i + 2]->rowNo == rowNo)
            return i + 2;
        if (r[i + 3]->rowNo == rowNo)
            return i + 3;
    }
    while (i < n && r[i]->rowNo != rowNo)
        ++i;
    return i;
}

// The nearest row past row i, upwards or downwards, with the side known.
KJQOnedRowDecoder* KnownNeighbour(const std::vector<VTRef<KJQOnedRowDecoder>>& rows, int i, bool upward, int side)
{
    const int n = static_cast<int>(rows.size());
    if (i == n)
        return nullptr;
    for (int j = upward ? i - 1 : i + 1; j >= 0 && j < n; j += upward ? -1 : 1)
        if (rows[static_cast<size_t>(j)]->SideKnown(side))
            return rows[static_cast<size_t>(j)].get();
    return nullptr;
}

}  // namespace

KJQOnedRowDecoder* KJQOnedDecoderBase::SeekNeighbourNormalizedRefRow(int rowNo, bool upward, int side)
{
    return KnownNeighbour(mRowsByRowNo, RowIndexOf(mRowsByRowNo, rowNo), upward, side);
}

std::pair<KJQOnedRowDecoder*, KJQOnedRowDecoder*> KJQOnedDecoderBase::SeekNeighbourNormalizedRefRows(int rowNo,
                                                                                                   int side)
{
    // The search changes nothing: one look for the row serves both ways.
    const int i = RowIndexOf(mRowsByRowNo, rowNo);
    return {KnownNeighbour(mRowsByRowNo, i, true, side), KnownNeighbour(mRowsByRowNo, i, false, side)};
}

int AjustNormalizedPosByNeighbourRows(const KJQOnedRowDecoder& first, const KJQOnedRowDecoder& second, int side,
                                      int rowNo)
{
    const VTPoint_<int>& a = first.SidePoint(side);
    const VTPoint_<int>& b = second.SidePoint(side);
    if (a.y == b.y)
        return a.x;
    return static_cast<int>(static_cast<float>(b.x - a.x) / static_cast<float>(b.y - a.y) *
                                static_cast<float>(rowNo - a.y) +
                            static_cast<float>(a.x));
}

void KJQOnedDecoderBase::SupplementRowStartEndPatternByNeighbourRow(bool reversed)
{
    for (auto& row : mProbeRows) {
        if (row->startUnitIdx >= 0)
            row->startKnown = true;
        if (row->endUnitIdx >= 0)
            row->endKnown = true;
    }
    for (auto& row : mProbeRows) {
        bool supplemented[2] = {false, false};
        VTPoint_<int> pts[2] = {row->startPt, row->endPt};
        for (int side = 0; side < 2; ++side) {
            if (row->SideUnit(side) >= 0)
                continue;
            const auto [above, below] = SeekNeighbourNormalizedRefRows(row->rowNo, side);
            if (!above || !below)
                continue;
            pts[side].x = AjustNormalizedPosByNeighbourRows(*above, *below, side, row->rowNo);
            supplemented[side] = true;
        }
        if (!supplemented[0] && !supplemented[1])
            continue;
        if (reversed)
            std::swap(pts[0], pts[1]);
        if (pts[0].x >= pts[1].x)
            continue;
        row->ResetSegment(pts, mStartPatternBound, mEndPatternBound, true, reversed);
        for (int side = 0; side < 2; ++side)
            if (supplemented[side])
                row->SideKnown(side) = true;
    }
}

}  // namespace kjq
}  // namespace veltrosan
