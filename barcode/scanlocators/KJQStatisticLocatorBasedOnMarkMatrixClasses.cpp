// The size classes of mark-like contours: the contours kept by shape, their
// width and height histograms clustered, and the classes' ranges.
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "falvex/VTContour.h"
#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"
#include "scanlocators/MarkMatrixLocatorRules.h"

namespace veltrosan {
namespace kjq {

namespace {

// Clusters of a histogram of values from offset on, shifted back to values
// and merged.
void ClusterValues(std::vector<int>& histogram, int offset, std::vector<int>& centres,
                   std::vector<std::pair<int, int>>& clusters)
{
    const int bins = static_cast<int>(histogram.size());
    // Each call adds one cluster until no uncovered peak is high enough. The loop ends because a
    // successful call covers at least its own peak bin.
    while (KJQStatisticLocatorBasedOnMarkMatrix::OneDCluster(histogram, centres, clusters, bins, 3)) {
    }
    // The shift has to come before the merge, since mergeCluster compares centres by ratio. With
    // offset 20, bins 2 and 4 have ratio 0.5, but the values 22 and 24 have 0.92 and merge.
    for (size_t i = 0; i < clusters.size(); ++i) {
        clusters[i].first += offset;
        clusters[i].second += offset;
        centres[i] += offset;
    }
    mergeCluster(clusters, centres);
}

// Lower and upper class limit around the typical value.
std::pair<int, int> ClassRange(int low, int high, int typical)
{
    // A limit far from the typical value is pulled halfway towards it, so a few stray sizes don't
    // widen the class. For typical 20, a low of 10 becomes 15 and a high of 32 becomes 26, while
    // 13 and 29 stay.
    if (low <= 0.6 * typical)
        low = (low + typical) / 2;
    if (high >= typical + typical / 2)
        high = (high + typical + 1) / 2;
    return {low, high};
}

}  // namespace

// Folds each later cluster into an earlier one when the ratio of their centres lies strictly
// between 0.8 and 1.2. A first centre of 20 absorbs centres 17 to 24, but not 16 or 25. The
// earlier centre is kept unchanged while its range grows to span both. Both vectors are parallel
// and must have the same length; a later centre of 0 gets ratio 0 and so isn't merged.
void mergeCluster(std::vector<std::pair<int, int>>& clusters, std::vector<int>& centres)
{
    for (size_t i = 0; i < clusters.size(); ++i)
        for (size_t j = i + 1; j < clusters.size();) {
            const float r = centres[j] != 0 ? static_cast<float>(centres[i]) / static_cast<float>(centres[j]) : 0.0f;
            if (r > 0.8f && r < 1.2f) {
                clusters[i].first = std::min(clusters[i].first, clusters[j].first);
                clusters[i].second = std::max(clusters[i].second, clusters[j].second);
                // The next cluster slides into place j, so j doesn't advance here.
                clusters.erase(clusters.begin() + static_cast<long>(j));
                centres.erase(centres.begin() + static_cast<long>(j));
            } else {
                ++j;
            }
        }
}

// Files a contour under the grid block holding its centre, in row-major order. A centre outside
// the level 0 grid is dropped, and blockContours must already be sized for that grid.
void KJQStatisticLocatorBasedOnMarkMatrix::NoteContourInBlock(int id, const VTPoint_<int>& centre)
{
    const int rows0 = spatialIndex->GetLevelRowsByLevel(0), cols0 = spatialIndex->GetLevelColsByLevel(0);
    const int r = centre.y >> kBlockShift, c = centre.x >> kBlockShift;
    if (centre.x >= 0 && centre.y >= 0 && r < rows0 && c < cols0)
        blockContours[static_cast<size_t>(r * cols0 + c)].push_back(id);
}

// Appends to ids the contours whose shape could be a mark, and their centres to candidateCentres
// in the same order. Returns the smallest box width among them, -1 when contour data is absent, or
// INT_MAX when no contour passes.
int KJQStatisticLocatorBasedOnMarkMatrix::SelectContoursWithPossibleShape(std::vector<int>& ids)
{
    if (!contourImage || !contourPoints || !contourInfos)
        return -1;
    const int w = workImage->cols(), h = workImage->rows();
    blockContours.assign(static_cast<size_t>(spatialIndex->GetLevelRowsByLevel(0)) *
                             static_cast<size_t>(spatialIndex->GetLevelColsByLevel(0)),
                         std::vector<int>());
    int smallest = INT_MAX;
    for (size_t i = 0; i < contourPoints->size() && i < contourInfos->size(); ++i) {
        ContourInfo& info = (*contourInfos)[i];
        const std::vector<VTPoint_<int>>& points = (*contourPoints)[i];
        const int n = static_cast<int>(points.size());
        // Only contours on even levels go on, with at least two points and fewer points than the
        // shorter image side.
        if ((info.levelIdx & 1) != 0 || n <= 1 || n >= std::min(w, h))
            continue;
        const int id = static_cast<int>(i);
        contourImage->GetContourQuadVertices(id);
        contourImage->CalcContourBoundBox(id);
        const int bw = info.boundBox.width, bh = info.boundBox.height;
        const VTPoint_<int> centre(info.boundBox.x + bw / 2, info.boundBox.y + bh / 2);
        // Noted before the shape tests below, so blockContours also holds contours that never
        // reach ids.
        NoteContourInBlock(id, centre);
        // The box may be at most three times as long as wide, and the outline may have at most
        // four points per pixel of the longer side. A 10 by 30 box passes with up to 120 points;
        // 10 by 31 fails.
        if (3 * bh < bw || 3 * bw < bh || 4 * std::max(bw, bh) < n)
            continue;
        // Boxes one pixel wide or high are rejected first, because the fill test divides by each
        // side less one. The whole test is skipped once morphology has been applied.
        if (!morphologyApplied &&
            (bw == 1 || bh == 1 || VTContour::CalcContourArea(points, false) / (bh - 1) / (bw - 1) < 0.42))
            continue;
        // The index receives the position in candidateCentres, not the contour id, so this must
        // run before the push_back.
        spatialIndex->InsertSelectedContourIntoSpatialIndex(static_cast<int>(candidateCentres.size()), centre);
        candidateCentres.push_back(centre);
        ids.push_back(id);
        smallest = std::min(smallest, bw);
    }
    return smallest;
}

// Derives size classes from a sample of marks in one region, then counts all given marks against
// them and may call itself on those left over. ids and centres are parallel. The sample holds
// positions into ids, so the spatial index is loaded with this call's centres first.
void KJQStatisticLocatorBasedOnMarkMatrix::ClassifyContourEnhanced(std::vector<int>& ids,
                                                                   std::vector<VTPoint_<int>>& centres)
{
    spatialIndex->InsertSelectedContourSetIntoSpatialIndex(centres);
    int region[5] = {0, 0, 0, 0, 0};
    // The wanted count is halved until a region is found: 1000 ids try 250, 125, 62 and 31, then
    // give up at 15. Fewer than 20 marks are too few to form classes.
    int c = std::max(128, static_cast<int>(ids.size()) / 4);
    int b = -1;
    while (c > 19 && (b = spatialIndex->GetMaxScoreNeededNum(c, region, true, false)) == -1)
        c /= 2;
    if (c <= 19 || b < 20)
        return;
    std::vector<int> sample;
    GetPointsInMatrix(region, sample);
    sample.resize(std::min(sample.size(), static_cast<size_t>(b)));
    if (sample.size() < 20)
        return;
    auto box = [&](int position) -> const VTRect_<int>& {
        return (*contourInfos)[static_cast<size_t>(ids[static_cast<size_t>(position)])].boundBox;
    };
    int wLow = INT_MAX, wHigh = 0;
    for (int s : sample) {
        wLow = std::min(wLow, box(s).width);
        wHigh = std::max(wHigh, box(s).width);
    }
    std::vector<int> histogram(static_cast<size_t>(wHigh - wLow + 1), 0);
    for (int s : sample)
        ++histogram[static_cast<size_t>(box(s).width - wLow)];
    std::vector<int> widthCentres;
    std::vector<std::pair<int, int>> widthClusters;
    ClusterValues(histogram, wLow, widthCentres, widthClusters);
    // Classes of earlier rounds lie before this index and are left untouched by the sizing and
    // counting below.
    const size_t first = contourTypes.size();
    for (const std::pair<int, int>& wc : widthClusters) {
        int hLow = INT_MAX, hHigh = 0;
        for (int s : sample)
            if (box(s).width >= wc.first && box(s).width <= wc.second) {
                hLow = std::min(hLow, box(s).height);
                hHigh = std::max(hHigh, box(s).height);
            }
        if (hLow > hHigh)
            continue;
        std::vector<int> heights(static_cast<size_t>(hHigh - hLow + 1), 0);
        for (int s : sample)
            if (box(s).width >= wc.first && box(s).width <= wc.second)
                ++heights[static_cast<size_t>(box(s).height - hLow)];
        std::vector<int> heightCentres;
        std::vector<std::pair<int, int>> heightClusters;
        ClusterValues(heights, hLow, heightCentres, heightClusters);
        for (size_t k = 0; k < heightClusters.size(); ++k) {
            const std::pair<int, int>& hc = heightClusters[k];
            // Widths are counted again for marks in both the width and the height cluster, so each
            // class gets its own typical width instead of the one shared by the width cluster.
            std::vector<int> widths(static_cast<size_t>(wc.second - wc.first + 1), 0);
            for (int s : sample)
                if (box(s).width >= wc.first && box(s).width <= wc.second && box(s).height >= hc.first &&
                    box(s).height <= hc.second)
                    ++widths[static_cast<size_t>(box(s).width - wc.first)];
            ContourType type;
            int most = -1, lowest = -1, highest = -1;
            for (int v = 0; v < static_cast<int>(widths.size()); ++v) {
                if (widths[static_cast<size_t>(v)] == 0)
                    continue;
                if (lowest < 0)
                    lowest = v;
                highest = v;
                // On equal counts the larger width wins.
                if (most < 0 || widths[static_cast<size_t>(v)] >= widths[static_cast<size_t>(most)])
                    most = v;
            }
            if (most < 0)
                continue;
            type.typicalWidth = wc.first + most;
            type.typicalHeight = heightCentres[k];
            std::tie(type.minWidth, type.maxWidth) =
                ClassRange(wc.first + lowest, wc.first + highest, type.typicalWidth);
            std::tie(type.minHeight, type.maxHeight) = ClassRange(hc.first, hc.second, type.typicalHeight);
            contourTypes.push_back(type);
        }
    }
    // Resizing keeps the entries of earlier classes; only the new ones get zeroed histograms, with
    // one bin for each size from minimum to maximum.
    typeCentres.resize(contourTypes.size());
    typeWidthHistograms.resize(contourTypes.size());
    typeHeightHistograms.resize(contourTypes.size());
    for (size_t t = first; t < contourTypes.size(); ++t) {
        typeWidthHistograms[t].assign(static_cast<size_t>(contourTypes[t].maxWidth - contourTypes[t].minWidth + 1), 0);
        typeHeightHistograms[t].assign(
            static_cast<size_t>(contourTypes[t].maxHeight - contourTypes[t].minHeight + 1), 0);
    }
    std::vector<int> rest;
    std::vector<VTPoint_<int>> restCentres;
    for (size_t i = 0; i < ids.size(); ++i) {
        const VTRect_<int>& r = (*contourInfos)[static_cast<size_t>(ids[i])].boundBox;
        bool fits = false;
        // There is no stop at the first match, so a mark counts in every new class whose ranges
        // hold it.
        for (size_t t = first; t < contourTypes.size(); ++t) {
            const ContourType& type = contourTypes[t];
            if (r.width < type.minWidth || r.width > type.maxWidth || r.height < type.minHeight ||
                r.height > type.maxHeight)
                continue;
            fits = true;
            typeCentres[t].push_back(centres[i]);
            ++typeWidthHistograms[t][static_cast<size_t>(r.width - type.minWidth)];
            ++typeHeightHistograms[t][static_cast<size_t>(r.height - type.minHeight)];
        }
        if (!fits) {
            // Ids and centres are collected together to stay parallel for the next round, which
            // runs only with 129 to 999 marks left.
            rest.push_back(ids[i]);
            restCentres.push_back(centres[i]);
        }
    }
    // When no mark found a class, the same call would repeat on the same
    // marks until the stack runs out.
    if (rest.size() < ids.size() && rest.size() >= 129 && rest.size() <= 999)
        ClassifyContourEnhanced(rest, restCentres);
}

// Finds one further cluster around the highest bin not yet covered, and appends its bin range and
// peak. Returns false, changing nothing, when no such bin is high enough. Callers repeat it with
// the same vectors, as the clusters found so far decide which bins are free.
bool KJQStatisticLocatorBasedOnMarkMatrix::OneDCluster(std::vector<int>& histogram, std::vector<int>& centres,
                                                       std::vector<std::pair<int, int>>& clusters, int binCount,
                                                       int minPeak)
{
    auto covered = [&](int i) {
        return std::any_of(clusters.begin(), clusters.end(),
                           [i](const std::pair<int, int>& c) { return i >= c.first && i <= c.second; });
    };
    int peak = -1;
    for (int i = 0; i < binCount; ++i)
        if (!covered(i) && (peak < 0 || histogram[static_cast<size_t>(i)] >= histogram[static_cast<size_t>(peak)]))
            peak = i;
    // The halving is in integers, so with minPeak 3 a peak needs a count of 6; 5 / 2 gives 2 and
    // fails.
    if (peak < 0 || histogram[static_cast<size_t>(peak)] / 2 < minPeak)
        return false;
    const int value = histogram[static_cast<size_t>(peak)];
    int rightLimit = binCount - 1, leftLimit = 0;
    // Growth stops next to the nearest cluster on either side, which keeps ranges from
    // overlapping.
    for (const std::pair<int, int>& c : clusters) {
        if (c.first > peak)
            rightLimit = std::min(rightLimit, c.first - 1);
        if (c.second < peak)
            leftLimit = std::max(leftLimit, c.second + 1);
    }
    // A step is taken if the next bin is no higher and still reaches minPeak, or if the current
    // bin exceeds half the peak, whatever the next holds. For counts 0, 2, 9, 4, 3, 1 and minPeak
    // 3, the peak at bin 2 grows to bins 1 to 4.
    auto grows = [&](int current, int next) {
        const int a = histogram[static_cast<size_t>(current)], b = histogram[static_cast<size_t>(next)];
        return (b <= a && b >= minPeak) || a > value / 2;
    };
    int right = peak, left = peak;
    while (right < rightLimit && grows(right, right + 1))
        ++right;
    while (left > leftLimit && grows(left, left - 1))
        --left;
    centres.push_back(peak);
    clusters.emplace_back(left, right);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
