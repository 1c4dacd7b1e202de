// GS1 DataBar Expanded Stacked: symbol rows from the probe rows, chained by
// their finders, decoded one by one and joined.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

// Reads a stacked symbol by treating each symbol row as a small Expanded symbol of its own. Probe
// rows are grouped and laid out first; then each group passes through the inherited aligning and
// decoding steps, which work on shared members such as mProbeRows, mDecodeRows and mSeekPts, so
// these are refilled or cleared between groups. The unit indexes found are joined in symbol order
// and completed and checked as one result. GetBitMatrix depends on the groups and the pair count
// left behind by that reading.
constexpr int kPairModules = 49;   // left character, finder, right character
constexpr int kPairElements = 21;  // 8 + 5 + 8

}  // namespace

void SortDecodeRows(std::vector<VTRef<KJQOnedRowDecoder>>& rows)
{
    std::stable_partition(rows.begin(), rows.end(), [](const VTRef<KJQOnedRowDecoder>& row) {
        return row->startUnitIdx >= 0 && row->endUnitIdx >= 0;
    });
}

KJQDataBarExpandedStackedDecoder::KJQDataBarExpandedStackedDecoder(VTContourImg* contour, const KJQ_CodeArea* area,
                                                                   const CImageParameters* params)
    : KJQDatabarExpandedDecoder(contour, area, params)
{
    // On the normalised scale of 0 to 10000 the outer finders lie between these bounds, which
    // leaves 1000 at either end for the character outside each finder; ExtendRowAfterAlign fills
    // those margins.
    mStartPatternBound = 1000;
    mEndPatternBound = 9000;
}

KJQDataBarExpandedStackedDecoder::KJQDataBarExpandedStackedDecoder(VTContourImg* contour,
                                                                   const CImageParameters* params)
    : KJQDatabarExpandedDecoder(contour, params)
{
    mStartPatternBound = 1000;
    mEndPatternBound = 9000;
}

// Relies on mFindersPerRow and mFindersInLastRow, so GetFinderPatternNoPerRow must have set them.
// With an even number of finders per row the odd rows run backwards. The last row also needs an
// even number of its own: in two rows of 4 and 2 finders row 1 is reversed, in two rows of 4 and 3
// it is not.
bool KJQDataBarExpandedStackedDecoder::IsReversedRow(int index, int count) const
{
    if (mFindersPerRow % 2 != 0)
        return false;
    if (index < count - 1)
        return index % 2 == 1;
    return mFindersInLastRow % 2 == 0 && count % 2 == 0;
}

VTRef<zxing::Result> KJQDataBarExpandedStackedDecoder::DecodeInner(bool reverse, bool secondFlag)
{
    VTRef<zxing::Result> result = DecodeSymbolRows(reverse, secondFlag);
    // A symbol row crossed by a single probe row is lost to its group; a tall
    // symbol probed at a fraction of the lines loses rows so and reads again
    // with all of them.
    if (!result && mProbeRowRatio < 1.0f && !GiveUpDecode()) {
        const float ratio = mProbeRowRatio;
        mProbeRowRatio = 1.0f;
        // From a fresh start: the first reading's joined units would be taken
        // as the first symbol row's.
        ResetAllDecodeInfo(false);
        result = DecodeSymbolRows(reverse, secondFlag);
        // The caller's ratio comes back whether or not the second reading succeeded.
        mProbeRowRatio = ratio;
    }
    return result;
}

VTRef<zxing::Result> KJQDataBarExpandedStackedDecoder::DecodeSymbolRows(bool reverse, bool secondFlag)
{
    mRowResults.clear();
    const VTMatrix* image = GetCodeAreaBinImage();
    const int width = image != nullptr ? image->cols() : 0;
    mNormalizeLength = width;
    CalcAllProbeLineRowNo();
    // The order matters: this fills the probe rows that DivideAllDecodeRows groups, and the
    // grouping yields the finder values from which GetFinderPatternNoPerRow works out the layout.
    // Fewer than two groups is no stacked symbol.
    StatisticProbeLineStartEndPattern(reverse, secondFlag);
    DivideAllDecodeRows(reverse);
    if (!GetFinderPatternNoPerRow(reverse) || mRowGroups.size() < 2)
        return {};

    std::vector<int> combined;
    RowList combinedRows;
    for (size_t g = 0; g < mRowGroups.size(); ++g) {
        const bool lastGroup = g + 1 == mRowGroups.size();
        // The last row may hold fewer finders than the others; DealStartAndEnd picks its extension
        // factor by this number.
        mCurrentFindersPerRow = lastGroup ? mFindersInLastRow : mFindersPerRow;
        RowList rows = mRowGroups[g];
        // A row of several finders that shows the same value at both ends does not span its symbol
        // row, so it is dropped. In a row of one finder equal ends are normal, hence the
        // condition. Rows lacking an end finder stay.
        if (mCurrentFindersPerRow > 1)
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [this](const VTRef<KJQOnedRowDecoder>& row) {
                                          const OnedUnit* s = RowFinder(*row, false);
                                          const OnedUnit* e = RowFinder(*row, true);
                                          return s != nullptr && e != nullptr &&
                                                 s->candidates[0].value == e->candidates[0].value;
                                      }),
                       rows.end());
        // Seek points and their aligned points refer to the previous group's rows and must not
        // carry over into this one.
        mSeekPts.fill(SeekUnitStartPt());
        for (int i = 0; i < 4; ++i) {
            mSeekPts[static_cast<size_t>(i)].number = i;
            mSeekPtCriticalUnit[i] = -1;
            mSeekPtAlignedPts[i].clear();
            mOutsideExtendUnits[i] = -1;
        }
        mProbeRows = rows;
        // One symbol row without usable probe rows fails the whole reading, since the joined units
        // would have a gap.
        if (mProbeRows.empty())
            return {};
        mNormalizeLength = width;
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
        SortDecodeRows(mProbeRows);
        for (auto& row : mProbeRows) {
            row->triedMarkers[0] = -2;
            row->triedMarkers[3] = -2;
        }
        ExtendAndDecode(reverse);
        ReCalculateDecodeResultScore();
        if (GiveUpDecode())
            return {};
        // Groups are visited in symbol order, so appending keeps the units in the order the data
        // is read.
        combined.insert(combined.end(), mDecodeResultUnitIndexes.begin(), mDecodeResultUnitIndexes.end());
        if (g == 0) {
            // Counts the pairs of the first row by its units that are not decoded characters of 8
            // elements: character, finder, character, character, finder, character gives 2. This
            // replaces the value taken from the layout.
            mMatrixPairsPerRow = 0;
            for (int index : mDecodeResultUnitIndexes) {
                const OnedUnit& u = mUnitPool[static_cast<size_t>(index)];
                if (u.status == OUS_UNDECODED || u.candidates[0].elementCount != 8)
                    ++mMatrixPairsPerRow;
            }
        }
        mRowResults.push_back(mDecodeResultUnitIndexes);
        mDecodeResultUnitIndexes.clear();
        if (!lastGroup)
            TakeWholeResultUnit();
        // The rows are set aside and the list emptied so that the next group decodes only its own;
        // the joined list is put back before CompleteDecodeResult.
        combinedRows.insert(combinedRows.end(), mDecodeRows.begin(), mDecodeRows.end());
        mDecodeRows.clear();
    }
    mDecodeResultUnitIndexes = combined;
    mDecodeRows = combinedRows;
    CompleteDecodeResult();
    if (!IsDecodeComplete())
        return {};
    mProbeRows = mRowGroups.front();
    // Averages the pixel width from first to last unit over the first symbol row's probe rows.
    // Read left to right, a start at 100 and a last segment at 380 of length 21 give 301. If no
    // row qualifies, mNormalizeLength stays as it was.
    long long sum = 0;
    int rows = 0;
    for (const VTRef<KJQOnedRowDecoder>& row : mProbeRows) {
        if (row->unitSet.empty() || RowFinder(*row, false) == nullptr || RowFinder(*row, true) == nullptr)
            continue;
        const OnedUnit& first = mUnitPool[static_cast<size_t>(row->unitSet.front())];
        const OnedUnit& last = mUnitPool[static_cast<size_t>(row->unitSet.back())];
        const int n = static_cast<int>(row->segments.size());
        if (first.startIdx < 0 || last.endIdx >= n)
            continue;
        const auto& a = row->segments[static_cast<size_t>(first.startIdx)];
        const auto& b = row->segments[static_cast<size_t>(last.endIdx)];
        sum += std::abs(a.startPixel.x - (b.startPixel.x + b.length - 1)) + 1;
        ++rows;
    }
    if (rows > 0)
        mNormalizeLength = static_cast<int>(std::lround(static_cast<double>(sum) / rows));
    return GetResult(reverse);
}

VTRef<zxing::BitMatrix> KJQDataBarExpandedStackedDecoder::GetBitMatrix(const std::vector<int>& widths)
{
    const int rows = static_cast<int>(mRowGroups.size());
    if (mMatrixPairsPerRow <= 0 || rows <= 0)
        return {};
    VTRef<zxing::BitMatrix> matrix(new zxing::BitMatrix(kPairModules * mMatrixPairsPerRow, rows));
    // Each symbol row takes the next 21 widths per pair: with two pairs, 42 widths on 98 modules.
    // A shorter last row takes what is left.
    const size_t perRow = static_cast<size_t>(kPairElements * mMatrixPairsPerRow);
    size_t at = 0;
    // The colours run on in symbol order from the check character's first
    // element, a space; a row printed right to left shows its elements,
    // with their colours, in reverse.
    for (int r = 0; r < rows && at < widths.size(); ++r) {
        const size_t count = std::min(perRow, widths.size() - at);
        std::vector<std::pair<int, bool>> elements;
        // The parity runs over the whole list, not the row: with one pair per row, row 1 starts at
        // index 21 and so with a bar.
        for (size_t k = 0; k < count; ++k)
            elements.emplace_back(widths[at + k], (at + k) % 2 == 1);
        at += count;
        if (IsReversedRow(r, rows))
            std::reverse(elements.begin(), elements.end());
        int x = 0;
        // Widths adding up to more than the matrix width are cut off at its edge; a shorter row
        // leaves its remaining modules unset.
        for (const auto& element : elements)
            for (int m = 0; m < element.first && x < static_cast<int>(matrix->getWidth()); ++m, ++x)
                if (element.second)
                    matrix->set(x, r);
    }
    return matrix;
}

bool KJQDataBarExpandedStackedDecoder::UpdateGroupRowsInfo(bool reversed)
{
    return UpdateStackedGroupRecord(mRowGroups, mRowResults, reversed);
}

}  // namespace kjq
}  // namespace veltrosan
