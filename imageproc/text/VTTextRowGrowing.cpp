// Growing seed strings of character rectangles into text rows.
#include <algorithm>
#include <cmath>

#include "falvex/VTTextContourMarker.h"
#include "falvex/VTTextZoneExtractor.h"
#include "ostrune/MathUtils.h"
#include "ostrune/SaturatedInt.h"

namespace veltrosan {

namespace {

// Growing a row reads its left end from front() and its right end from back(), so a row must be
// ordered by x again after rectangles are added.
void SortByX(std::vector<VTRect_<int>>& row)
{
    std::sort(row.begin(), row.end(), [](const VTRect_<int>& a, const VTRect_<int>& b) { return a.x < b.x; });
}

// The right edge is inclusive: x = 10 with width 5 gives 14.
int RightEdge(const VTRect_<int>& r)
{
    return r.x + r.width - 1;
}

// Whether a seed string lies on the row line and matches the row's sizes.
bool SeedFits(const std::vector<VTRect_<int>>& seed, const VT_LineSegmentEnhanced& line, float maxCenterOffset,
              const float* rowHeightRange, float avgWidth)
{
    // The seed must hold at least one rectangle, because n divides the sums below. The caller
    // skips empty seeds before it asks.
    const size_t n = seed.size();
    float widths = 0.0f, heights = 0.0f;
    size_t onLine = 0;
    for (const VTRect_<int>& r : seed) {
        widths += static_cast<float>(r.width);
        heights += static_cast<float>(r.height);
        const VTPoint_<int> centre(static_cast<int>(r.x + r.width * 0.5), static_cast<int>(r.y + r.height * 0.5));
        const float h = static_cast<float>(r.height);
        // The centre may stray by the smaller of the row's tolerance and 0.6 of the rectangle's
        // own height, so with a tolerance of 12 a rectangle 10 high gets only 6. The lower height
        // bound is relaxed by 0.8 here: a range of 10 to 40 admits single heights above 8.
        if (std::fabs(line.CalcDistanceToPoint(centre)) < std::min(maxCenterOffset, 0.6f * h) &&
            h > 0.8f * rowHeightRange[0] && h < rowHeightRange[1])
            ++onLine;
    }
    const float meanWidth = widths / static_cast<float>(n), meanHeight = heights / static_cast<float>(n);
    // An average width of zero or less switches the width test off. With an average of 10, seeds
    // whose mean width is 4 to 25 pass.
    const bool widthOk = avgWidth <= 0.0f || (meanWidth / avgWidth >= 0.4f && meanWidth / avgWidth <= 2.5f);
    // The halved count is cut to a whole number, so a strict majority has to be on the line: 2 of
    // 2, 2 of 3, 3 of 4. The mean height must meet the range without the relaxation given to
    // single rectangles.
    return widthOk && onLine > static_cast<size_t>(n * 0.5) && rowHeightRange[0] < meanHeight &&
           meanHeight < rowHeightRange[1];
}

}  // namespace

// Each round starts a row from the first unused seed and lets it absorb others, so the order of
// the seeds decides which of them grow and which are taken in. An empty seed is never marked used;
// when such seeds are left, the remaining rounds append empty rows, which DropRows removes later.
// No seeds at all give no rows.
void VTTextZoneExtractor::MergeRectsToRowsIteratively(VTRef<VTMatrix> image, const std::vector<Row>& seeds,
                                                      std::vector<Row>& rowsOut, float spacingRatio,
                                                      const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                                      VTSpatialIndexOfContours* contourIndex)
{
    std::vector<bool> used(seeds.size(), false);
    Row current;
    for (size_t round = 0; round <= seeds.size(); ++round) {
        if (std::all_of(used.begin(), used.end(), [](bool u) { return u; }))
            break;
        for (size_t k = 0; k < seeds.size(); ++k) {
            if (!used[k] && !seeds[k].empty()) {
                // The seed is marked before the row grows, otherwise the row would find its own
                // seed on its line and take it twice.
                used[k] = true;
                current = seeds[k];
                break;
            }
        }
        ExtandCurrentRow(image, spacingRatio, current, seeds, used, allRects, charFlags, contourIndex);
        rowsOut.push_back(current);
        current.clear();
    }
    // A row that absorbed nothing has not been sorted during growth, so the order by x is
    // established here for all of them.
    for (Row& row : rowsOut)
        SortByX(row);
}

// The size thresholds are taken once from the starting row and stay fixed, so they cannot drift as
// the row grows, while the line is fitted again for each step. A pass over the row's own span
// comes first, then steps to the left until nothing is added, then steps to the right.
void VTTextZoneExtractor::ExtandCurrentRow(VTRef<VTMatrix> image, float spacingRatio, Row& row,
                                           const std::vector<Row>& seeds, std::vector<bool>& used,
                                           const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                           VTSpatialIndexOfContours* contourIndex)
{
    // A lone rectangle does not grow, but a longer row handled earlier may still absorb it as a
    // seed.
    if (row.size() < 2)
        return;
    float maxCenterOffset = 0.0f, range[2] = {0.0f, 0.0f}, avgWidth = 0.0f, avgHeight = 0.0f;
    StatisticRowThresholds(row, maxCenterOffset, range, avgWidth, avgHeight);
    // A spacing too wide for an int reaches past any image anyway.
    const int extension = SaturatedInt(spacingRatio * avgHeight);
    VT_LineSegmentEnhanced line = FitRowExtandLine(image, row, false, static_cast<int>(row.size()), 0);
    ExtandRowLeftOrRightOnce(true, false, line, row, seeds, used, maxCenterOffset, range, avgWidth, avgHeight, image,
                             allRects, charFlags, contourIndex);
    for (bool toLeft : {true, false}) {
        size_t steps = 0;
        do {
            // The previous step changed the row, so the line is fitted again before the next
            // search. A spacing ratio of 1.5 and an average height of 20 make the extension 30.
            line = FitRowExtandLine(image, row, toLeft, 8, extension);
            if (!ExtandRowLeftOrRightOnce(false, toLeft, line, row, seeds, used, maxCenterOffset, range, avgWidth,
                                          avgHeight, image, allRects, charFlags, contourIndex))
                break;
            // The count bounds the loop to seeds.size() + 1 steps on each side, even if contour
            // rectangles keep being found.
            ++steps;
        } while (steps <= seeds.size());
    }
}

// Candidates come from two sources, the unused seeds and the single rectangles in the contour
// index. They are gathered first and added at the end, so one call judges them all against the
// same line and row ends. The result says whether the row grew, which ends the caller's loop.
bool VTTextZoneExtractor::ExtandRowLeftOrRightOnce(bool wholeRow, bool toLeft, const VT_LineSegmentEnhanced& line,
                                                   Row& row, const std::vector<Row>& seeds, std::vector<bool>& used,
                                                   float maxCenterOffset, const float* rowHeightRange,
                                                   float avgWidth, float avgHeight, VTRef<VTMatrix>,
                                                   const std::vector<VTRect_<int>>* allRects, char* charFlags,
                                                   VTSpatialIndexOfContours* contourIndex)
{
    if (row.empty())
        return false;
    const int lo = std::min(line.startPoint.x, line.endPoint.x);
    const int hi = std::max(line.startPoint.x, line.endPoint.x);
    std::vector<std::pair<int, Row>> candidates;
    for (size_t k = 0; k < seeds.size(); ++k) {
        const Row& seed = seeds[k];
        if (seed.empty() || used[k])
            continue;
        // The seed's first and last rectangles stand for its left and right ends, so this relies
        // on seeds running from left to right.
        const int first = seed.front().x, last = RightEdge(seed.back());
        bool placed;
        // Over the whole row any overlap with the span counts. To one side, the end of the seed
        // that faces the row must lie in the span: for 100 to 200 and a step to the left, a seed
        // from 60 to 120 is placed and one from 150 to 230 is not.
        if (wholeRow)
            placed = lo <= last && first <= hi;
        else if (toLeft)
            placed = lo <= last && last <= hi;
        else
            placed = lo <= first && first <= hi;
        if (placed && SeedFits(seed, line, maxCenterOffset, rowHeightRange, avgWidth))
            candidates.emplace_back(static_cast<int>(k), seed);
    }
    if (avgHeight > 0.0f && allRects && charFlags && contourIndex && !contourIndex->IsInvalid()) {
        const int rowLeft = row.front().x, rowRight = RightEdge(row.back());
        std::vector<VTPoint_<int>> cells;
        contourIndex->CalcSpatialIndexsThroughLine(cells, line, 0);
        ContoursInfoForSpatialIndex*** grid = contourIndex->GetGrid();
        const int gridRows = contourIndex->GetLevelRowsByLevel(0), gridCols = contourIndex->GetLevelColsByLevel(0);
        std::vector<int> examined;
        for (const VTPoint_<int>& cell : cells) {
            if (!grid || cell.x < 0 || cell.y < 0 || cell.x >= gridCols || cell.y >= gridRows)
                continue;
            // The ids index both allRects and charFlags. A flag other than 0 means that the
            // rectangle is already part of a string or row, or was examined earlier in this call.
            for (int p : grid[0][cell.y][cell.x].ids) {
                if (p < 0 || static_cast<size_t>(p) >= allRects->size() || charFlags[p] != 0)
                    continue;
                const VTRect_<int>& r = (*allRects)[static_cast<size_t>(p)];
                const int mid = r.x + r.width / 2;
                if (mid < lo || mid > hi)
                    continue;
                // The value 2 is a temporary mark, so a rectangle listed in several cells is
                // examined once.
                charFlags[p] = 2;
                examined.push_back(p);
                if (r.width <= 0)
                    continue;
                const float aspect = static_cast<float>(r.height) / static_cast<float>(r.width);
                const float widthRatio = static_cast<float>(r.width) / avgWidth;
                bool ok;
                // More than one average width beyond the row's ends the shape rules are stricter.
                // With a row from 100 to 200 and an average width of 10, a stroke 2 wide and 20
                // high passes this test at 205 but fails at 215, where it would have to be at
                // least 5 wide.
                if (mid < rowLeft - avgWidth || mid > rowRight + avgWidth)
                    ok = aspect >= 0.3f && aspect <= 5.0f && widthRatio >= 0.5f;
                else
                    ok = aspect >= 0.3f && aspect <= 10.0f;
                const float heightRatio = static_cast<float>(r.height) / avgHeight;
                ok = ok && widthRatio <= 2.2f && heightRatio >= 0.65f && heightRatio <= 1.35f;
                // The offset is measured vertically at the rectangle's centre, unlike the distance
                // to the line used for seeds.
                const float offset = std::fabs(line.CalcY(static_cast<int>(r.x + r.width * 0.5)) -
                                               static_cast<float>(static_cast<int>(r.y + r.height * 0.5)));
                ok = ok && offset <= std::min(maxCenterOffset, 0.5f * static_cast<float>(r.height));
                if (ok) {
                    // The index -1 tells the loop below that no seed has to be marked used. Flag 1
                    // stays set after the call, so no later step or row takes this rectangle
                    // again.
                    candidates.emplace_back(-1, Row{r});
                    charFlags[p] = 1;
                }
            }
        }
        // Rejected rectangles become free again, because a later step or another row may test them
        // against a different line.
        for (int p : examined)
            if (charFlags[p] == 2)
                charFlags[p] = 0;
    }
    for (auto& c : candidates) {
        row.insert(row.end(), c.second.begin(), c.second.end());
        if (c.first >= 0)
            used[static_cast<size_t>(c.first)] = true;
    }
    if (candidates.empty())
        return false;
    // The next step reads the row's ends from front() and back(), so the order is restored before
    // returning.
    SortByX(row);
    return true;
}

// The centre tolerance follows the main height peak, while the height range follows the plain
// mean: heights 20, 20, 22 and 38 average 25 and give a range of 12.5 to 50. An empty row leaves
// the outputs as the caller set them.
void VTTextZoneExtractor::StatisticRowThresholds(const Row& row, float& maxCenterOffset, float* rowHeightRange,
                                                 float& avgWidth, float& avgHeight)
{
    if (row.empty())
        return;
    float widths = 0.0f, heights = 0.0f;
    int maxHeight = 0;
    std::vector<int> values;
    for (const VTRect_<int>& r : row) {
        widths += static_cast<float>(r.width);
        heights += static_cast<float>(r.height);
        maxHeight = std::max(maxHeight, r.height);
        values.push_back(r.height);
    }
    avgHeight = heights / static_cast<float>(row.size());
    avgWidth = widths / static_cast<float>(row.size());
    // The window grows with the text but is at least 3: an average height of 50 gives 5, one of 20
    // gives 3.
    const auto peaks = StatisticHelper(values, maxHeight, std::max(3, MathUtils::round(0.1f * avgHeight)));
    const float mainHeight = peaks.empty() ? avgHeight : static_cast<float>(peaks.front().first);
    maxCenterOffset = 0.6f * mainHeight;
    rowHeightRange[0] = 0.5f * avgHeight;
    rowHeightRange[1] = 2.0f * avgHeight;
}

std::vector<std::pair<int, int>> VTTextZoneExtractor::StatisticHelper(std::vector<int>& values, int maxValue,
                                                                      int window)
{
    VTArrayRef<int> histogram;
    return SizeHistogramPeaks(values, maxValue, histogram, window);
}

}  // namespace veltrosan
