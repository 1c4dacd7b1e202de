// GS1 DataBar Stacked over many rows: the upper symbol row grows from the
// left finder, the lower one from the right finder.
#include "oned/KJQDataBarStackedDecoder.h"

#include "api/KJQ_CodeArea.h"
#include "falvex/BarcodeFormats.h"
#include "twod/common/BitMatrix.h"

namespace veltrosan {
namespace kjq {

namespace {

// Each symbol row holds 8 + 5 + 8 = 21 widths, which cover 16 + 15 + 15 = 46 modules.
constexpr int kStackedWidths = 42;
constexpr int kStackedModules = 46;

}  // namespace

KJQDataBarStackedDecoder::KJQDataBarStackedDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                                   const CImageParameters* params)
    : KJQDatabarDecoder(contour, area, params)
{
    // Replaces the wider bounds the base constructor has just set. Both constructors must set the
    // same pair.
    mStartPatternBound = 3600;
    mEndPatternBound = 6800;
}

KJQDataBarStackedDecoder::KJQDataBarStackedDecoder(VTContourImg* contour, const CImageParameters* params)
    : KJQDatabarDecoder(contour, params)
{
    mStartPatternBound = 3600;
    mEndPatternBound = 6800;
}

VTRef<zxing::BitMatrix> KJQDataBarStackedDecoder::GetBitMatrix(const std::vector<int>& widths)
{
    // A list of any other length yields an empty reference, so callers have to test the result.
    if (widths.size() != static_cast<size_t>(kStackedWidths))
        return {};
    VTRef<zxing::BitMatrix> matrix(new zxing::BitMatrix(kStackedModules, 2));
    // Colours alternate across the row change: row 0 starts with a space,
    // row 1 with a bar.
    for (int row = 0; row < 2; ++row) {
        int x = 0;
        for (int k = 0; k < kStackedWidths / 2; ++k) {
            const int i = row * kStackedWidths / 2 + k;
            const bool bar = i % 2 == 1;
            // The limit on x cuts off widths that add up to more than 46 modules, so no module is
            // set outside the matrix.
            for (int m = 0; m < widths[static_cast<size_t>(i)] && x < kStackedModules; ++m, ++x)
                if (bar)
                    matrix->set(x, row);
        }
    }
    return matrix;
}

// Needs the finder units found by PrepareDecodeRows. Eight elements precede a finder in its symbol
// row, an even number, so the finder starts with the same colour as the row itself. Rows without a
// usable end finder join neither group.
void KJQDataBarStackedDecoder::DivideAllDecodeRows()
{
    mRowGroups.assign(2, {});
    for (const auto& row : mProbeRows) {
        if (row->endUnitIdx < 0)
            continue;
        const OnedUnit& finder = mUnitPool[static_cast<size_t>(row->endUnitIdx)];
        if (finder.startIdx < 0 || finder.startIdx >= static_cast<int>(row->segments.size()))
            continue;
        const bool bar = row->segments[static_cast<size_t>(finder.startIdx)].color == 255;
        mRowGroups[bar ? 1 : 0].push_back(row);
    }
}

// Run before each half, since filled slots left from the upper row would make the extension of the
// lower one stop early or use the wrong units. In the slot arrays -1 means empty.
void KJQDataBarStackedDecoder::ResetSeekState()
{
    mSeekPts.fill(SeekUnitStartPt());
    for (int i = 0; i < 4; ++i) {
        mSeekPts[static_cast<size_t>(i)].number = i;
        mSeekPtCriticalUnit[i] = -1;
        mSeekPtAlignedPts[i].clear();
        mOutsideExtendUnits[i] = -1;
    }
}

VTRef<zxing::Result> KJQDataBarStackedDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    // Alignment is put off until the rows are divided, because each group is aligned and ordered
    // by itself.
    PrepareDecodeRows(reverse, secondFlag, false);
    DivideAllDecodeRows();
    mGroupResults.clear();
    // mProbeRows is narrowed to one group at a time, so the full list is kept here and put back on
    // every way out.
    const std::vector<VTRef<KJQOnedRowDecoder>> allRows = mProbeRows;
    std::vector<int> combined;
    std::vector<VTRef<KJQOnedRowDecoder>> decoded;
    for (int g = 0; g < 2; ++g) {
        ResetSeekState();
        mProbeRows = mRowGroups[static_cast<size_t>(g)];
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
        StartDecodeRows(g + 1);
        SeekUnitStartPt none;
        // Only the group's own finder side is extended.
        const auto extend = [this, g, &none]() {
            // Slots 0 and 1 hold the outer and inner character of the upper row, slots 3 and 2
            // those of the lower. Once both are filled, further rows bring no more extension.
            const int outer = g == 0 ? 0 : 3, inner = g == 0 ? 1 : 2;
            if (mOutsideExtendUnits[outer] >= 0 && mOutsideExtendUnits[inner] >= 0)
                return;
            if (g == 0)
                ExtendTwoSeekPt(mSeekPts[0], none);
            else
                ExtendTwoSeekPt(none, mSeekPts[3]);
        };
        extend();
        if (GiveUpDecode() || !AddRowsUntilComplete(extend)) {
            mProbeRows = allRows;
            return {};
        }
        // Asked before the result list is cleared below. The half's units are recorded even when
        // it is incomplete, so mGroupResults can hold a partial entry.
        const bool complete = IsDecodeComplete();
        combined.insert(combined.end(), mDecodeResultUnitIndexes.begin(), mDecodeResultUnitIndexes.end());
        mGroupResults.push_back(mDecodeResultUnitIndexes);
        decoded.insert(decoded.end(), mDecodeRows.begin(), mDecodeRows.end());
        if (!complete) {
            mProbeRows = allRows;
            return {};
        }
        mDecodeResultUnitIndexes.clear();
        if (g == 0)
            TakeWholeResultUnit();
        // The second half must be voted from its own rows; those of the first are already kept in
        // decoded.
        mDecodeRows.clear();
    }
    mProbeRows = allRows;
    // Upper units come first, then lower ones, which gives the position order 0 to 5 that
    // TryGetDecodeResultStr relies on.
    mDecodeResultUnitIndexes = combined;
    if (!IsDecodeComplete())
        return {};
    // The result is measured on the rows of both symbol rows.
    mDecodeRows = decoded;
    AverageNormalizeLength();
    // A Stacked Omnidirectional result less than 40 modules high is reported as Stacked; with
    // 3-pixel modules the limit is 120 pixels.
    return FinishResult(reverse, 40, BF_GS1_DATABAR_STACKED);
}

bool KJQDataBarStackedDecoder::UpdateGroupRowsInfo(bool reversed)
{
    // Entry 0 of both lists belongs to the upper row and entry 1 to the lower. After an attempt
    // that stopped early mGroupResults has fewer entries than mRowGroups.
    return UpdateStackedGroupRecord(mRowGroups, mGroupResults, reversed);
}

}  // namespace kjq
}  // namespace veltrosan
