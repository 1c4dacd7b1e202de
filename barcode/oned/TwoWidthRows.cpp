// A blurred symbol of finer bars binarises into blobs of any width; the
// ranking of a wide/narrow character's five or seven elements still names a
// character, so a short read with no check character can be made from it.
// Its rows then call narrow an element as wide as, or wider than, one they
// call wide, or call wide a grey blob of bars and spaces fainter than a
// narrow bar.
#include "oned/TwoWidthRows.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace veltrosan {
namespace kjq {

namespace {

// Share of the row's contrast by which a wide element's grey may fall short
// of the narrow ones': noise and an uneven light, well below what a blob of
// merged bars loses.
constexpr int kGreyTolerancePercent = 10;

bool WidthsShowTwoWidths(const std::vector<int>& modules, const std::vector<int>& widths)
{
    // Widest narrow and narrowest wide element, bars [0] and spaces [1].
    int widestNarrow[2] = {0, 0};
    int narrowestWide[2] = {INT_MAX, INT_MAX};
    for (std::size_t k = 0; k < widths.size(); ++k) {
        const std::size_t colour = k % 2;
        if (modules[k] > 1)
            narrowestWide[colour] = std::min(narrowestWide[colour], widths[k]);
        else if (modules[k] == 1)
            widestNarrow[colour] = std::max(widestNarrow[colour], widths[k]);
    }
    // A colour without wide elements (the spaces of a code that keeps its
    // digits in the bars) must stay below the other colour's wide ones.
    for (int colour = 0; colour < 2; ++colour)
        if (narrowestWide[colour] == INT_MAX)
            narrowestWide[colour] = narrowestWide[1 - colour];
    return widestNarrow[0] < narrowestWide[0] && widestNarrow[1] < narrowestWide[1];
}

bool GreyShowsTwoWidths(const std::vector<int>& modules, const std::vector<int>& extremes)
{
    // Bars as darkness (255 - grey), spaces as lightness: a wide element
    // must be at least as strong as the strongest narrow one of its colour.
    int strongestNarrow[2] = {0, 0};
    int weakestWide[2] = {INT_MAX, INT_MAX};
    int darkest = 255, lightest = 0;
    for (std::size_t k = 0; k < extremes.size(); ++k) {
        const std::size_t colour = k % 2;
        const int strength = colour == 0 ? 255 - extremes[k] : extremes[k];
        if (colour == 0)
            darkest = std::min(darkest, extremes[k]);
        else
            lightest = std::max(lightest, extremes[k]);
        if (modules[k] > 1)
            weakestWide[colour] = std::min(weakestWide[colour], strength);
        else if (modules[k] == 1)
            strongestNarrow[colour] = std::max(strongestNarrow[colour], strength);
    }
    const int tolerance = std::max(0, lightest - darkest) * kGreyTolerancePercent / 100;
    for (int colour = 0; colour < 2; ++colour)
        if (weakestWide[colour] != INT_MAX && weakestWide[colour] + tolerance < strongestNarrow[colour])
            return false;
    return true;
}

}  // namespace

bool AnyRowShowsTwoWidths(const std::vector<int>& modules, const std::vector<TwoWidthRow>& rows, bool byWidths)
{
    return std::any_of(rows.begin(), rows.end(), [&](const TwoWidthRow& row) {
        if (row.widths.empty() || row.widths.size() != modules.size() ||
            (byWidths && !WidthsShowTwoWidths(modules, row.widths)))
            return false;
        return row.extremes.size() != modules.size() || GreyShowsTwoWidths(modules, row.extremes);
    });
}

}  // namespace kjq
}  // namespace veltrosan
