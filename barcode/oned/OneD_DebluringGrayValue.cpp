/*
 * Even segments are bars and odd ones are spaces, and each kind gets its own pass.
 * DiffBarSize1234or13ByGrayVal first finds the level limits, then has
 * DiffPartBarSize1or234ByGrayVal split batches of thirty segments. Faint ones become one module at
 * once, while the widths of the others, from GetSegGrayWidth, go into a list shared by the
 * batches. That list is sorted and cut at its largest gaps to give the higher counts.
 * GetSegGrayWidth with a negative delta reads the limits, so they must be set before the batches
 * run.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "oned/OneD_Debluring.h"
#include "oned/ShortStableSort.h"

// Module counts from grey levels alone: faint segments are one module, the
// others are told apart by their width at one grey level.
namespace veltrosan {
namespace kjq {

namespace {

// Pairs hold a segment index and a value; the value is a peak level in the first sort and a width
// in the second.
bool ByLevel(const std::pair<int, float>& a, const std::pair<int, float>& b)
{
    return a.second < b.second;
}

}  // namespace

// Walks out from the peak while columns stay on the segment's side of a level, then places each
// end between two columns. A negative delta picks one level for all bars or all spaces, which
// makes their widths comparable; otherwise the level is taken from the segment's own peak. An
// index, level or peak out of range gives 0.
float OneD_Debluring::GetSegGrayWidth(int i, float delta) const
{
    if (!profile || i < 0 || i >= static_cast<int>(segments.size()))
        return 0.0f;
    const Bar& b = segments[static_cast<size_t>(i)];
    const bool isBar = i % 2 == 0;
    float level = 0.0f;
    if (isBar)
        level = delta < 0.0f ? maxSpaceLevel + 5.0f : b.peakLevel - delta;
    else
        level = delta < 0.0f ? minBarLevel - 5.0f : b.peakLevel + delta;
    if (level < 0.0f || b.peakPos < 0 || b.peakPos >= profileLength)
        return 0.0f;
    const double* p = profile->data();
    auto inside = [&](int x) { return isBar ? p[x] >= level : p[x] <= level; };
    // Linear crossing of the level between an inside and an outside column.
    auto crossing = [&](int in, int out) {
        // With p[in] = 60, p[out] = 40 and level 45 the crossing lies 0.75 of a column beyond in.
        // Equal values would divide by zero, so the column itself is used.
        const double d = p[out] - p[in];
        return d == 0.0 ? static_cast<double>(in) : in + (level - p[in]) / d * (out - in);
    };
    int left = b.peakPos;
    while (left > 0 && inside(left - 1))
        --left;
    int right = b.peakPos;
    while (right + 1 < profileLength && inside(right + 1))
        ++right;
    // At a border of the profile there is no outside column to interpolate with, so the border
    // column is the end.
    const double l = left > 0 ? crossing(left, left - 1) : left;
    const double r = right + 1 < profileLength ? crossing(right, right + 1) : right;
    return static_cast<float>(r - l);
}

// Returns false, with no segment changed and nothing collected, if the batch has fewer than two
// segments of this kind or no level gap above 15.
bool OneD_Debluring::DiffPartBarSize1or234ByGrayVal(bool isBar, int first, int last,
                                                     std::vector<std::pair<int, float>>& collected)
{
    std::vector<std::pair<int, float>> levels;
    levels.reserve(static_cast<size_t>(std::max(last - first + 2, 0)) / 2);
    for (int k = first; k <= last; ++k)
        if ((k % 2 == 0) == isBar)
            levels.emplace_back(k, segments[static_cast<size_t>(k)].peakLevel);
    if (levels.size() < 2)
        return false;
    ShortStableSort(levels, 0, ByLevel);
    float largest = 0.0f;
    for (size_t k = 0; k + 1 < levels.size(); ++k)
        largest = std::max(largest, levels[k + 1].second - levels[k].second);
    if (largest <= 15.0f)
        return false;
    // Positions 0..cut are the faint side of the first large jump.
    int cut = -1;
    // Sorted bar levels 40, 60, 100, 110 have gaps 20, 40, 10. The threshold is 28, so cut is 1
    // and the bars at 40 and 60 become one module.
    if (isBar) {
        const float threshold = std::max(15.0f, 0.7f * largest);
        for (size_t k = 0; k + 1 < levels.size() && cut < 0; ++k)
            if (levels[k + 1].second - levels[k].second > threshold)
                cut = static_cast<int>(k);
        if (cut < 0)
            return false;
    } else {
        // For spaces the last gap above half the largest wins, as the loop runs on. Levels 10, 40,
        // 60, 65 have gaps 30, 20, 5, so cut is 1, and the spaces at 60 and 65, the shallow ones,
        // become one module.
        for (size_t k = 0; k + 1 < levels.size(); ++k)
            if (levels[k + 1].second - levels[k].second > 0.5f * largest)
                cut = static_cast<int>(k);
    }
    for (int k = 0; k < static_cast<int>(levels.size()); ++k) {
        const int index = levels[static_cast<size_t>(k)].first;
        Bar& b = segments[static_cast<size_t>(index)];
        const bool oneModule = isBar ? k <= cut : k > cut;
        if (oneModule) {
            b.barSize = b.computedBarSize = 1;
            b.leftEdge = b.centerPos - b.moduleSize / 2.0;
            b.rightEdge = b.centerPos + b.moduleSize / 2.0;
        } else {
            b.grayWidth = GetSegGrayWidth(index, -1.0f);
            collected.emplace_back(index, b.grayWidth);
        }
    }
    return true;
}

bool OneD_Debluring::DiffBarSize1234or13ByGrayVal()
{
    const int n = static_cast<int>(segments.size());
    minBarLevel = 255.0f;
    maxSpaceLevel = 0.0f;
    // The last segment is left out here and in the batches below, which end at n - 2.
    for (int i = 0; i + 1 < n; ++i) {
        const float level = segments[static_cast<size_t>(i)].peakLevel;
        if (i % 2 == 0)
            minBarLevel = std::min(minBarLevel, level);
        else
            maxSpaceLevel = std::max(maxSpaceLevel, level);
    }
    bool split = false;
    for (bool isBar : {true, false}) {
        std::vector<std::pair<int, float>> collected;
        collected.reserve(static_cast<size_t>(std::max(n, 0)) / 2);
        // The call stands left of the || so that it runs for every batch, even after one has
        // already split.
        for (int first = 0; first <= n - 2; first += 30)
            split = DiffPartBarSize1or234ByGrayVal(isBar, first, std::min(first + 29, n - 2), collected) || split;
        ShortStableSort(collected, 0, ByLevel);
        int largestAt = -1, secondAt = -1;
        int largest = 0, second = 0;
        for (int k = 0; k + 1 < static_cast<int>(collected.size()); ++k) {
            // Gaps are cut to whole numbers, so a difference below 1 counts as 0 and can't become
            // a cut.
            const int gap = static_cast<int>(collected[static_cast<size_t>(k + 1)].second -
                                             collected[static_cast<size_t>(k)].second);
            if (gap > largest) {
                secondAt = largestAt;
                second = largest;
                largestAt = k;
                largest = gap;
            } else if (gap > second) {
                secondAt = k;
                second = gap;
            }
        }
        // A second gap under a third of the largest is dropped unless splitType is 2, which leaves
        // only counts two and three.
        if (secondAt >= 0 && 3 * second < largest && splitType != 2)
            secondAt = -1;
        const int lower = secondAt >= 0 ? std::min(largestAt, secondAt) : largestAt;
        const int upper = secondAt >= 0 ? std::max(largestAt, secondAt) : -1;
        // Widths 4, 4.2, 7, 10.5 give gaps 0, 2, 3, so lower is 1, upper is 2 and the counts are
        // 2, 2, 3, 4. Without any gap all get two; in the wide and narrow format all get three.
        for (int k = 0; k < static_cast<int>(collected.size()); ++k) {
            int count = 2;
            if (wideNarrowFormat)
                count = 3;
            else if (lower >= 0 && k > lower)
                count = upper >= 0 && k > upper ? 4 : 3;
            Bar& b = segments[static_cast<size_t>(collected[static_cast<size_t>(k)].first)];
            b.barSize = b.computedBarSize = count;
            b.leftEdge = b.centerPos - count * b.moduleSize / 2.0;
            b.rightEdge = b.centerPos + count * b.moduleSize / 2.0;
        }
    }
    // Segments still at 0, such as those of a batch that did not split, take their computed size.
    for (Bar& b : segments)
        if (b.barSize == 0)
            b.barSize = b.computedBarSize;
    return split;
}

}  // namespace kjq
}  // namespace veltrosan
