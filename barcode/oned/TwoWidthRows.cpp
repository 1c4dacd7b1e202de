// A blurred symbol of finer bars binarises into blobs of any width; the
// ranking of a wide/narrow character's five or seven elements still names a
// character, so a short read with no check character can be made from it.
// Its rows then call narrow an element as wide as, or wider than, one they
// call wide.
#include "oned/TwoWidthRows.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace veltrosan {
namespace kjq {

namespace {

bool ShowsTwoWidths(const std::vector<int>& modules, const std::vector<int>& row)
{
    // Widest narrow and narrowest wide element, bars [0] and spaces [1].
    int widestNarrow[2] = {0, 0};
    int narrowestWide[2] = {INT_MAX, INT_MAX};
    for (std::size_t k = 0; k < row.size(); ++k) {
        const std::size_t colour = k % 2;
        if (modules[k] > 1)
            narrowestWide[colour] = std::min(narrowestWide[colour], row[k]);
        else if (modules[k] == 1)
            widestNarrow[colour] = std::max(widestNarrow[colour], row[k]);
    }
    return widestNarrow[0] < narrowestWide[0] && widestNarrow[1] < narrowestWide[1];
}

}  // namespace

bool AnyRowShowsTwoWidths(const std::vector<int>& modules, const std::vector<std::vector<int>>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [&](const std::vector<int>& row) {
        return !row.empty() && row.size() == modules.size() && ShowsTwoWidths(modules, row);
    });
}

}  // namespace kjq
}  // namespace veltrosan
