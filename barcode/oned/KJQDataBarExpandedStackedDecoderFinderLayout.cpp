// How the finders of a DataBar Expanded Stacked symbol lie over its rows:
// the symbol length from the last finder, the finders per row, and the
// rows printed right to left read again.
#include "oned/KJQDataBarExpandedStackedDecoder.h"

#include "classification/DataBarPatternTables.h"

namespace veltrosan {
namespace kjq {

int ExpandedFinderCount(int lastFinder, int span)
{
    // Two symbol lengths end with D2, F1 and F2 each; the longer one spans
    // more segments between its rows' outer finders.
    switch (lastFinder) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 4:
        return 5;
    case 7:
        return span < 100 ? 4 : 8;
    case 8:
        return 9;
    case 10:
        return span < 153 ? 7 : 11;
    case 11:
        return span < 130 ? 6 : 10;
    default:
        return 0;
    }
}

int OtherExpandedFinderCount(int finders)
{
    switch (finders) {
    case 4:
        return 8;
    case 8:
        return 4;
    case 7:
        return 11;
    case 11:
        return 7;
    case 6:
        return 10;
    case 10:
        return 6;
    default:
        return 0;
    }
}

int FindersPerFirstRow(int finders, int firstRowLastFinder)
{
    if (finders < 2 || finders > 11)
        return 0;
    const int* sequence = FINDER_PATTERN_SEQUNECE[finders - 2];
    for (int k = 0; k < finders; ++k)
        if (sequence[k] == firstRowLastFinder)
            return k + 1;
    return 0;
}

bool KJQDataBarExpandedStackedDecoder::GetFinderPatternNoPerRow(bool reverse)
{
    if (mRowGroups.empty())
        return false;
    int span = 0;
    for (const RowList& group : mRowGroups)
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            const OnedUnit* start = RowFinder(**it, false);
            const OnedUnit* end = RowFinder(**it, true);
            if (start != nullptr && end != nullptr) {
                span += end->endIdx - start->startIdx;
                break;
            }
        }
    const int count = static_cast<int>(mRowGroups.size());
    // The span tells the two symbol lengths that end alike apart only for
    // some row widths: a length whose sequence cannot hold the chained rows
    // gives way to the other.
    const int guess = ExpandedFinderCount(mLastFinder, span);
    mFindersPerRow = 0;
    bool laidOut = false;
    for (int finders : {guess, OtherExpandedFinderCount(guess)}) {
        if (finders == 0)
            continue;
        const int perRow = FindersPerFirstRow(finders, mFirstRowLastFinder);
        const int inLastRow = finders - (count - 1) * perRow;
        if (perRow == 0 || inLastRow < 1 || inLastRow > perRow)
            continue;
        mFindersPerRow = perRow;
        mFindersInLastRow = inLastRow;
        laidOut = true;
        break;
    }
    if (!laidOut)
        return false;
    mMatrixPairsPerRow = mFindersPerRow;
    for (int g = 0; g < count; ++g) {
        if (!IsReversedRow(g, count))
            continue;
        mProbeLineRowNos.clear();
        for (const VTRef<KJQOnedRowDecoder>& row : mRowGroups[static_cast<size_t>(g)])
            mProbeLineRowNos.push_back(row->rowNo);
        const float ratio = mProbeRowRatio;
        mProbeRowRatio = 1.0f;
        StatisticProbeLineStartEndPattern(!reverse, false);
        mProbeRowRatio = ratio;
        mRowGroups[static_cast<size_t>(g)] = mProbeRows;
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
