#include <cmath>

#include "api/KJQ_CodeArea.h"
#include "classification/DataBarPatternTables.h"
#include "falvex/BarcodeFormats.h"
#include "oned/OneD_Debluring.h"

// The finders of a DataBar row, located by the zone's hints, set to the
// finder pattern their widths fit best. Blur narrows a wide element beside
// the finder's one-module pair and widens the pair, so single counts there
// go a module astray; the five widths together still tell the pattern. A
// finder also holds elements of nine modules, beyond the row's count limit.
namespace veltrosan {
namespace kjq {

namespace {

// Summed deviation, in modules, of the five scaled widths from a pattern.
constexpr double kMostFinderDeviation = 3.0;

struct FinderFit {
    const int* pattern = nullptr;
    bool reversed = false;
    double cost = 1e9;
};

void FitTable(const int (*table)[5], int rows, const double measured[5], FinderFit& best)
{
    for (int p = 0; p < rows; ++p) {
        for (bool reversed : {false, true}) {
            double cost = 0.0;
            for (int k = 0; k < 5; ++k)
                cost += std::fabs(measured[k] - table[p][reversed ? 4 - k : k]);
            if (cost < best.cost)
                best = {table[p], reversed, cost};
        }
    }
}

}  // namespace

int OneD_Debluring::DataBarHintSegment(const std::vector<Bar>& bars, const DataBarFindPattern& hint,
                                       bool useEdges) const
{
    const int o = hint.selectedRowIndex;
    if (o > 4 || !codeArea)
        return -1;
    const VTPoint_<int>* v = codeArea->GetVertices();
    const int left = (v[0].x + v[3].x) / 2;
    const int right = (v[1].x + v[2].x) / 2;
    // The hints are in the handed-in image; imageScale follows halvings too.
    const int column = static_cast<int>((left + hint.rowPositions[o] * (right - left) / 100) * imageScale);
    if (column <= 0)
        return -1;
    for (size_t i = 0; i < bars.size(); ++i) {
        const double lo = useEdges ? bars[i].leftEdge : bars[i].startPos;
        const double hi = useEdges ? bars[i].rightEdge : bars[i].endPos;
        if (column >= lo && column <= hi)
            return i == 0 ? -1 : static_cast<int>(i);
    }
    return -1;
}

bool OneD_Debluring::HasDataBarHints() const
{
    return dataBarRow >= 0 && codeArea && dataBarRow < codeArea->dataBarInfo.rowCount && dataBarRow < 11 &&
           codeArea->dataBarInfo.rowPatterns[dataBarRow].count > 0;
}

void OneD_Debluring::MatchDataBarFinders()
{
    if (!HasDataBarHints())
        return;
    const std::uint64_t format = codeArea->dataBarInfo.groupFormat;
    const bool expanded = (format & (BF_GS1_DATABAR_EXPANDED | BF_GS1_DATABAR_EXPANDED_STACKED)) != 0;
    const bool omni = (format & (BF_GS1_DATABAR_OMNIDIRECTIONAL | BF_GS1_DATABAR_TRUNCATED | BF_GS1_DATABAR_STACKED |
                                 BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL)) != 0;
    // DataBar Limited has no such finders.
    if (format != 0 && !omni && !expanded)
        return;
    const DataBarRow& row = codeArea->dataBarInfo.rowPatterns[dataBarRow];
    const int real = RealSegmentCount();
    for (int h = 0; h < row.count && h < 11; ++h) {
        const int found = DataBarHintSegment(segments, row.patterns[h], false);
        const int first = found - row.patterns[h].selectedRowIndex;
        if (found < 0 || first < 0 || first + 5 > real)
            continue;
        double widths[5];
        double sum = 0.0;
        for (int k = 0; k < 5; ++k) {
            const Bar& b = segments[static_cast<size_t>(first + k)];
            widths[k] = b.endPos - b.startPos + 1;
            sum += widths[k];
        }
        if (sum <= 0.0)
            continue;
        // Every finder spans 15 modules.
        for (double& w : widths)
            w *= 15.0 / sum;
        FinderFit best;
        if (omni || !expanded)
            FitTable(DATABAR_FINDER_PATTERNS, 9, widths, best);
        if (expanded || !omni)
            FitTable(DATABAR_EXPANDED_FINDER_PATTERNS, 6, widths, best);
        // Five segments this far from every finder are no finder.
        if (best.pattern == nullptr || best.cost > kMostFinderDeviation)
            continue;
        for (int k = 0; k < 5; ++k) {
            Bar& b = segments[static_cast<size_t>(first + k)];
            b.barSize = b.computedBarSize = best.pattern[best.reversed ? 4 - k : k];
            b.altBarSize = 0;
            b.altWidth = 0.0f;
            b.sizeFixed = true;
        }
    }
}

}  // namespace kjq
}  // namespace veltrosan
