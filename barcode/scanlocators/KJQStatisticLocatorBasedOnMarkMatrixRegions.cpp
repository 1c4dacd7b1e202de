// One localization pass: the contours' size classes, the dense regions of
// each class on the block index, and the zones measured in them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

namespace veltrosan {
namespace kjq {

namespace {

// Mean and standard deviation of the bin numbers, weighted by their counts. Bins {1, 0, 1} give a
// mean of 1 and a deviation of 1; an empty histogram gives 0 for both.
void MeanAndDeviation(const std::vector<int>& histogram, double& mean, double& deviation)
{
    double n = 0, sum = 0, squares = 0;
    for (size_t k = 0; k < histogram.size(); ++k) {
        n += histogram[k];
        sum += histogram[k] * static_cast<double>(k);
        squares += histogram[k] * static_cast<double>(k) * static_cast<double>(k);
    }
    mean = n > 0 ? sum / n : 0;
    // Rounding can push the variance slightly below zero, which would make the root NaN.
    deviation = n > 0 ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
}

}  // namespace

// Runs one pass and fills zones afresh. Returns -1 without a contour image and a negative result
// of the shape selection as it is; once classes exist, the smallest mark width or height among
// them.
int KJQStatisticLocatorBasedOnMarkMatrix::DoCodeAreaLocalization(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                  bool secondPass)
{
    zones.clear();
    // A second pass without morphology keeps the contours it already has.
    if (!(secondPass && !morphologyApplied) && workImage)
        contourImage = MakeRef<VTContourImg>(workImage);
    if (!contourImage)
        return -1;
    // These point into contourImage, so they must be taken again whenever it is replaced;
    // ExtendPointSet reads the outlines through them.
    contourPoints = &contourImage->GetContourSet(true);
    contourInfos = &contourImage->GetContourInfoSet();
    for (size_t i = 0; i < contourPoints->size() && i < contourInfos->size(); ++i)
        contourImage->GetContourLevelIdx(static_cast<int>(i));
    typeCentres.clear();
    candidateCentres.clear();
    contourTypes.clear();
    std::vector<int> ids;
    int result = SelectContoursWithPossibleShape(ids);
    if (result < 0)
        return result;
    ClassifyContourEnhanced(ids, candidateCentres);
    if (contourTypes.empty() || IsNeedExiting())
        return result;
    result = INT_MAX;
    for (const ContourType& type : contourTypes)
        result = std::min({result, type.minWidth, type.minHeight});
    const int minCount = targetType == TCT_HEXAGON_MATRIX ? 50 : 20;
    const int rows0 = spatialIndex->GetLevelRowsByLevel(0), cols0 = spatialIndex->GetLevelColsByLevel(0);
    MarkMatrixInfoForSpatialIndex*** grid = spatialIndex->GetGrid();
    for (size_t c = 0; c < contourTypes.size(); ++c) {
        const std::vector<VTPoint_<int>>& centres = typeCentres[c];
        // Very large classes must be of even size: they are skipped if the deviation of width or
        // height exceeds half its mean.
        if (centres.size() > (targetType == TCT_DOTCODE ? 3000u : 1000u)) {
            double wm = 0, wd = 0, hm = 0, hd = 0;
            MeanAndDeviation(typeWidthHistograms[c], wm, wd);
            MeanAndDeviation(typeHeightHistograms[c], hm, hd);
            // The histograms count from the class minimum, so a minimum of 6 and a mean bin of 4
            // make a mean width of 10.
            wm += contourTypes[c].minWidth;
            hm += contourTypes[c].minHeight;
            if (wd > wm / 2 || hd > hm / 2)
                continue;
        }
        if (centres.size() < 20)
            continue;
        // Ids read back from the blocks are used as positions in typeCentres[c], so the index has
        // to hold this class alone during the search.
        spatialIndex->InsertSelectedContourSetIntoSpatialIndex(centres);
        if (IsNeedExiting())
            break;
        int region[5] = {0, 0, 0, 0, 0};
        // Ends when no region with enough marks is left; this relies on
        // CalcPossibleBoundWithPointSet clearing each region it was given.
        for (;;) {
            const int count = spatialIndex->GetMaxScoreNeededNum(minCount, region, false, true);
            if (count < 0)
                break;
            const int level = region[4];
            spatialIndex->CalcScoreForAllLevel(count, level, 55);
            spatialIndex->GetRegionOfInterest(region, level);
            // Growth into finer levels leaves the bounds at the finest one reached.
            const int at = region[4];
            region[0] <<= at;
            region[2] <<= at;
            // The end is shifted as an exclusive bound to cover the last coarse block fully: rows
            // 3 to 4 at level 2 become 12 to 19, cut at the grid's edge.
            region[1] = std::min((region[1] + 1) << at, rows0) - 1;
            region[3] = std::min((region[3] + 1) << at, cols0) - 1;
            // The bounds are now block numbers of level 0; a level left here would make
            // GetPointsInMatrix shift them a second time.
            region[4] = 0;
            const int pitch = GetUnDirectedModuleSize(region, static_cast<int>(c), 32);
            std::vector<int> marks;
            GetPointsInMatrix(region, marks);
            // Looks for scored blocks directly beside the region's four edges, a sign that the
            // pattern goes on past it. Each edge is checked against the grid's limits before the
            // neighbouring block is read.
            bool touches = false;
            auto scored = [&](int r, int col) { return grid[0][r][col].score > 0; };
            for (int col = region[2]; col <= region[3] && !touches; ++col)
                touches = (region[0] > 0 && scored(region[0] - 1, col)) ||
                          (region[1] + 1 < rows0 && scored(region[1] + 1, col));
            for (int r = region[0]; r <= region[1] && !touches; ++r)
                touches = (region[2] > 0 && scored(r, region[2] - 1)) ||
                          (region[3] + 1 < cols0 && scored(r, region[3] + 1));
            // Zones from earlier regions must keep their flag, so only those added from here on
            // are marked.
            const size_t before = zones.size();
            CalcPossibleBoundWithPointSet(zones, marks, region, static_cast<int>(c), pitch);
            if (touches)
                for (size_t z = before; z < zones.size(); ++z)
                    zones[z]->markMatrixInfo.isDotCodeCandidate = true;
            // Zones from the same region share one round number; a region without zones uses one
            // up as well.
            ++roundCount;
        }
    }
    return result;
}

// Appends the ids of all marks in the region without clearing the list. Bounds are taken at the
// level in region[4] and scaled to the finest blocks, so rows 2 to 3 at level 1 read rows 4 to 7.
void KJQStatisticLocatorBasedOnMarkMatrix::GetPointsInMatrix(const int* region, std::vector<int>& ids)
{
    MarkMatrixInfoForSpatialIndex*** grid = spatialIndex ? spatialIndex->GetGrid() : nullptr;
    if (!grid)
        return;
    const int level = region[4];
    const int rows0 = spatialIndex->GetLevelRowsByLevel(0), cols0 = spatialIndex->GetLevelColsByLevel(0);
    const int r0 = region[0] << level, c0 = region[2] << level;
    const int r1 = std::min((region[1] + 1) << level, rows0) - 1, c1 = std::min((region[3] + 1) << level, cols0) - 1;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) {
            const std::vector<int>& selected = grid[0][r][c].selectedIds;
            ids.insert(ids.end(), selected.begin(), selected.end());
        }
}

}  // namespace kjq
}  // namespace veltrosan
