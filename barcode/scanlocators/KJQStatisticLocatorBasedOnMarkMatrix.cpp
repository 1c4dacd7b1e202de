#include "scanlocators/KJQStatisticLocatorBasedOnMarkMatrix.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/VTBlur.h"
#include "falvex/VTContour.h"
#include "falvex/VT_ImageProcess.h"

namespace veltrosan {
namespace kjq {

namespace {

constexpr int kBlockShift = 5;

bool IsGood(const MarkMatrixBarcodeInfo& m, int outsideLimit)
{
    return m.latticeScore >= 80 && m.sideInMarks <= 100 && m.outsidePercent <= outsideLimit;
}

void MeanAndDeviation(const std::vector<int>& histogram, double& mean, double& deviation)
{
    double n = 0, sum = 0, squares = 0;
    for (size_t k = 0; k < histogram.size(); ++k) {
        n += histogram[k];
        sum += histogram[k] * static_cast<double>(k);
        squares += histogram[k] * static_cast<double>(k) * static_cast<double>(k);
    }
    mean = n > 0 ? sum / n : 0;
    deviation = n > 0 ? std::sqrt(std::max(0.0, squares / n - mean * mean)) : 0;
}

// Clusters of a histogram of values from offset on, shifted back to values
// and merged.
void ClusterValues(std::vector<int>& histogram, int offset, std::vector<int>& centres,
                   std::vector<std::pair<int, int>>& clusters)
{
    const int bins = static_cast<int>(histogram.size());
    while (KJQStatisticLocatorBasedOnMarkMatrix::OneDCluster(histogram, centres, clusters, bins, 3)) {
    }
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
    if (low <= 0.6 * typical)
        low = (low + typical) / 2;
    if (high >= typical + typical / 2)
        high = (high + typical + 1) / 2;
    return {low, high};
}

}  // namespace

bool operationComp(const std::vector<int>& a, const std::vector<int>& b) { return a[0] > b[0]; }

void mergeCluster(std::vector<std::pair<int, int>>& clusters, std::vector<int>& centres)
{
    for (size_t i = 0; i < clusters.size(); ++i)
        for (size_t j = i + 1; j < clusters.size();) {
            const float r = centres[j] != 0 ? static_cast<float>(centres[i]) / static_cast<float>(centres[j]) : 0.0f;
            if (r > 0.8f && r < 1.2f) {
                clusters[i].first = std::min(clusters[i].first, clusters[j].first);
                clusters[i].second = std::max(clusters[i].second, clusters[j].second);
                clusters.erase(clusters.begin() + static_cast<long>(j));
                centres.erase(centres.begin() + static_cast<long>(j));
            } else {
                ++j;
            }
        }
}

KJQStatisticLocatorBasedOnMarkMatrix::KJQStatisticLocatorBasedOnMarkMatrix(const VTMatrix* image,
                                                                           VTContourImg* contourImg,
                                                                           TargetCodeType type,
                                                                           KJQ_BarcodeReaderTaskSetting* settings)
    : inputImage(image), callerContourImg(contourImg), targetType(type), taskSetting(settings)
{
    if (image && image->rows() > 0 && image->cols() > 0)
        spatialIndex = MakeRef<VTSpatialIndexOfMarkMatrix>(image->rows(), image->cols(),
                                                           static_cast<Spatial_Index_BlockSize>(kBlockShift));
}

bool KJQStatisticLocatorBasedOnMarkMatrix::IsNeedExiting() const
{
    return callerContourImg && callerContourImg->IsNeedExiting();
}

int KJQStatisticLocatorBasedOnMarkMatrix::QuietZone() const
{
    if (!taskSetting)
        return 4;
    const std::uint64_t format = targetType == TCT_DOTCODE        ? BF_DOTCODE
                                 : targetType == TCT_HEXAGON_MATRIX ? BF_MAXICODE
                                                                    : BF_DATAMATRIX;
    const KJQ_BarcodeFormatSpecification* spec = taskSetting->GetBarcodeFormatSpecification(format);
    return spec ? spec->GetMinQuietZoneWidth() : 4;
}

void KJQStatisticLocatorBasedOnMarkMatrix::CalcPossibleCodeArea(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                bool secondPass)
{
    zones.clear();
    if (!inputImage || !spatialIndex)
        return;
    workImage = MakeRef<VTMatrix>(*inputImage);
    morphologyApplied = false;
    if (!secondPass && targetType == TCT_HEXAGON_MATRIX) {
        DoCodeAreaLocalization(zones, false);
        return;
    }
    if (secondPass) {
        preparedImage = MakeRef<VTMatrix>(*workImage);
        contourImage = MakeRef<VTContourImg>(preparedImage);
        std::vector<std::vector<VTPoint_<int>>>& contours = contourImage->GetContourSet(true);
        std::vector<ContourInfo>& infos = contourImage->GetContourInfoSet();
        for (size_t i = 0; i < contours.size() && i < infos.size(); ++i) {
            contourImage->GetContourLevelIdx(static_cast<int>(i));
            if (infos[i].levelIdx == 1) {
                std::vector<VTPoint_<int>> outline = contours[i];
                VT_ImageProcess::ClearContourRange(preparedImage.get(), outline, 0, nullptr, 0, nullptr, nullptr);
            }
        }
        if (IsNeedExiting())
            return;
    }
    VTRef<KJQ_CodeArea> best;
    int bestScore = 0, operation = 3, side = 1, previousSide = 1, position = -1, failures = 0;
    std::vector<std::vector<int>> candidates;
    const int width = inputImage->cols(), height = inputImage->rows();
    for (;;) {
        if (!candidates.empty()) {
            if (position >= static_cast<int>(candidates.size()) || failures > 2)
                break;
            std::sort(candidates.begin() + position, candidates.end(), operationComp);
            operation = candidates[static_cast<size_t>(position)][1];
            side = candidates[static_cast<size_t>(position)][2];
            const VTMatrix* source = secondPass ? preparedImage.get() : inputImage;
            workImage = VTBlur::Morphology(source, static_cast<VTEnumMorphOperation>(operation), VT_MORPH_RECT, side,
                                           side);
            morphologyApplied = true;
            if (IsNeedExiting() || !workImage)
                return;
        } else if (failures > 2) {
            break;
        }
        for (const VTRef<KJQ_CodeArea>& zone : zones) {
            const VTPoint_<int>* v = zone->markMatrixInfo.areaVertices;
            int x0 = width, x1 = -1, y0 = height, y1 = -1;
            for (int k = 0; k < 4; ++k) {
                x0 = std::min(x0, v[k].x);
                x1 = std::max(x1, v[k].x);
                y0 = std::min(y0, v[k].y);
                y1 = std::max(y1, v[k].y);
            }
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
            cv::Mat& m = workImage->GetMat();
            if (x0 <= x1 && y0 <= y1)
                m(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1)).setTo(0);
        }
        if (IsNeedExiting())
            return;
        spatialIndex->Clear();
        std::vector<VTRef<KJQ_CodeArea>> found;
        const int markSize = DoCodeAreaLocalization(found, secondPass);
        if (markSize < 0 || IsNeedExiting())
            return;
        if (found.empty()) {
            if (position != -1)
                ++failures;
            int next = markSize == INT_MAX ? 2 * side : std::max((side + markSize - 1) >> 2, previousSide + side);
            for (const std::vector<int>& c : candidates)
                if (c[0] == 0)
                    next = std::max(next, c[2] + 1);
            candidates.push_back({0, VT_MORPH_ERODE, next});
            previousSide = side;
            ++position;
            continue;
        }
        bool askContinue = false;
        int roundBest = 0;
        for (VTRef<KJQ_CodeArea>& zone : found) {
            MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
            const int s = info.latticeScore, t = info.sideInMarks, m = std::min(info.markSizeA, info.markSizeB);
            roundBest = std::max(roundBest, s);
            const bool becomesBest =
                s > bestScore ||
                (s == bestScore && best &&
                 ((best->markMatrixInfo.sideInMarks > 100 && t < best->markMatrixInfo.sideInMarks) ||
                  info.outsidePercent < best->markMatrixInfo.outsidePercent));
            if (becomesBest) {
                best = zone;
                bestScore = s;
                info.foundWithoutErosion = operation != VT_MORPH_ERODE ? 1 : 0;
                info.morphKernelSize = side;
            }
            if (IsGood(info, 34)) {
                info.sourceImage = MakeRef<VTMatrix>(*inputImage);
                info.foundWithoutErosion = operation != VT_MORPH_ERODE ? 1 : 0;
                info.morphKernelSize = side;
                zones.push_back(zone);
                bestScore = 0;
                continue;
            }
            const bool eroding = operation == VT_MORPH_ERODE;
            int next = 0, op = VT_MORPH_ERODE;
            if (t > 100) {
                next = eroding ? side + m - 1 : m;
                if (s >= 80) {
                    next /= 2;
                    askContinue = true;
                }
            } else if (s >= 80) {
                askContinue = true;
                if (eroding) {
                    next = (side + m - 1) / 4;
                    op = VT_MORPH_OPEN;
                } else if (operation == VT_MORPH_OPEN) {
                    next = side + 1;
                    op = VT_MORPH_OPEN;
                } else {
                    next = (side + m - 1) / 2;
                }
            } else {
                next = (side + m - 1) / 4;
            }
            if (next <= side)
                next = side + 1;
            const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const std::vector<int>& c) {
                return c[1] == op && c[2] == next;
            });
            if (!known)
                candidates.push_back({s, op, next});
        }
        if (bestScore > roundBest)
            ++failures;
        previousSide = side;
        ++position;
        if (!zones.empty() && !askContinue)
            break;
    }
    if (zones.empty() && best && best->markMatrixInfo.markCentres.size() > 14) {
        best->markMatrixInfo.sourceImage = MakeRef<VTMatrix>(*inputImage);
        zones.push_back(best);
    }
}

int KJQStatisticLocatorBasedOnMarkMatrix::DoCodeAreaLocalization(std::vector<VTRef<KJQ_CodeArea>>& zones,
                                                                  bool secondPass)
{
    zones.clear();
    if (!(secondPass && !morphologyApplied) && workImage)
        contourImage = MakeRef<VTContourImg>(workImage);
    if (!contourImage)
        return -1;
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
        if (centres.size() > (targetType == TCT_DOTCODE ? 3000u : 1000u)) {
            double wm = 0, wd = 0, hm = 0, hd = 0;
            MeanAndDeviation(typeWidthHistograms[c], wm, wd);
            MeanAndDeviation(typeHeightHistograms[c], hm, hd);
            wm += contourTypes[c].minWidth;
            hm += contourTypes[c].minHeight;
            if (wd > wm / 2 || hd > hm / 2)
                continue;
        }
        if (centres.size() < 20)
            continue;
        spatialIndex->InsertSelectedContourSetIntoSpatialIndex(centres);
        if (IsNeedExiting())
            break;
        int region[5] = {0, 0, 0, 0, 0};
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
            region[1] = std::min((region[1] + 1) << at, rows0) - 1;
            region[3] = std::min((region[3] + 1) << at, cols0) - 1;
            region[4] = 0;
            const int pitch = GetUnDirectedModuleSize(region, static_cast<int>(c), 32);
            std::vector<int> marks;
            GetPointsInMatrix(region, marks);
            bool touches = false;
            auto scored = [&](int r, int col) { return grid[0][r][col].score > 0; };
            for (int col = region[2]; col <= region[3] && !touches; ++col)
                touches = (region[0] > 0 && scored(region[0] - 1, col)) ||
                          (region[1] + 1 < rows0 && scored(region[1] + 1, col));
            for (int r = region[0]; r <= region[1] && !touches; ++r)
                touches = (region[2] > 0 && scored(r, region[2] - 1)) ||
                          (region[3] + 1 < cols0 && scored(r, region[3] + 1));
            const size_t before = zones.size();
            CalcPossibleBoundWithPointSet(zones, marks, region, static_cast<int>(c), pitch);
            if (touches)
                for (size_t z = before; z < zones.size(); ++z)
                    zones[z]->markMatrixInfo.isDotCodeCandidate = true;
            ++roundCount;
        }
    }
    return result;
}

void KJQStatisticLocatorBasedOnMarkMatrix::NoteContourInBlock(int id, const VTPoint_<int>& centre)
{
    const int rows0 = spatialIndex->GetLevelRowsByLevel(0), cols0 = spatialIndex->GetLevelColsByLevel(0);
    const int r = centre.y >> kBlockShift, c = centre.x >> kBlockShift;
    if (centre.x >= 0 && centre.y >= 0 && r < rows0 && c < cols0)
        blockContours[static_cast<size_t>(r * cols0 + c)].push_back(id);
}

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
        if ((info.levelIdx & 1) != 0 || n <= 1 || n >= std::min(w, h))
            continue;
        const int id = static_cast<int>(i);
        contourImage->GetContourQuadVertices(id);
        contourImage->CalcContourBoundBox(id);
        const int bw = info.boundBox.width, bh = info.boundBox.height;
        const VTPoint_<int> centre(info.boundBox.x + bw / 2, info.boundBox.y + bh / 2);
        NoteContourInBlock(id, centre);
        if (3 * bh < bw || 3 * bw < bh || 4 * std::max(bw, bh) < n)
            continue;
        if (!morphologyApplied &&
            (bw == 1 || bh == 1 || VTContour::CalcContourArea(points, false) / (bh - 1) / (bw - 1) < 0.42))
            continue;
        spatialIndex->InsertSelectedContourIntoSpatialIndex(static_cast<int>(candidateCentres.size()), centre);
        candidateCentres.push_back(centre);
        ids.push_back(id);
        smallest = std::min(smallest, bw);
    }
    return smallest;
}

void KJQStatisticLocatorBasedOnMarkMatrix::ClassifyContourEnhanced(std::vector<int>& ids,
                                                                   std::vector<VTPoint_<int>>& centres)
{
    spatialIndex->InsertSelectedContourSetIntoSpatialIndex(centres);
    int region[5] = {0, 0, 0, 0, 0};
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
            rest.push_back(ids[i]);
            restCentres.push_back(centres[i]);
        }
    }
    // When no mark found a class, the same call would repeat on the same
    // marks until the stack runs out.
    if (rest.size() < ids.size() && rest.size() >= 129 && rest.size() <= 999)
        ClassifyContourEnhanced(rest, restCentres);
}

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
    if (peak < 0 || histogram[static_cast<size_t>(peak)] / 2 < minPeak)
        return false;
    const int value = histogram[static_cast<size_t>(peak)];
    int rightLimit = binCount - 1, leftLimit = 0;
    for (const std::pair<int, int>& c : clusters) {
        if (c.first > peak)
            rightLimit = std::min(rightLimit, c.first - 1);
        if (c.second < peak)
            leftLimit = std::max(leftLimit, c.second + 1);
    }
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

bool KJQStatisticLocatorBasedOnMarkMatrix::isPointInQuad(int x, int y, const VTPoint_<int>* quad)
{
    bool nonNegative = true, nonPositive = true;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& a = quad[i];
        const VTPoint_<int>& b = quad[(i + 1) % 4];
        const long long cross = static_cast<long long>(b.x - a.x) * (y - a.y) - static_cast<long long>(b.y - a.y) * (x - a.x);
        nonNegative = nonNegative && cross >= 0;
        nonPositive = nonPositive && cross <= 0;
    }
    return nonNegative || nonPositive;
}

void KJQStatisticLocatorBasedOnMarkMatrix::CodeAreaListFilter(std::vector<VTRef<KJQ_CodeArea>>& zones)
{
    if (zones.size() < 2)
        return;
    auto good = [](const VTRef<KJQ_CodeArea>& z) { return IsGood(z->markMatrixInfo, 34); };
    if (std::none_of(zones.begin(), zones.end(), good)) {
        size_t keep = 0;
        for (size_t i = 1; i < zones.size(); ++i)
            if (zones[i]->markMatrixInfo.latticeScore > zones[keep]->markMatrixInfo.latticeScore)
                keep = i;
        VTRef<KJQ_CodeArea> only = zones[keep];
        zones.assign(1, only);
        return;
    }
    zones.erase(std::remove_if(zones.begin(), zones.end(), [&](const VTRef<KJQ_CodeArea>& z) { return !good(z); }),
                zones.end());
    if (zones.size() < 2)
        return;
    for (size_t b = 0; b + 1 < zones.size(); ++b) {
        ++roundCount;
        const MarkMatrixBarcodeInfo& base = zones[b]->markMatrixInfo;
        const int id = base.roundId;
        const VTPoint_<int> centre((base.areaVertices[0].x + base.areaVertices[2].x) / 2,
                                   (base.areaVertices[0].y + base.areaVertices[2].y) / 2);
        for (size_t l = b + 1; l < zones.size(); ++l) {
            MarkMatrixBarcodeInfo& later = zones[l]->markMatrixInfo;
            if (later.roundId > id)
                break;
            if (later.roundId == id && !isPointInQuad(centre.x, centre.y, later.areaVertices))
                later.roundId = roundCount;
        }
    }
    if (targetType == TCT_DOTCODE)
        for (size_t start = 0; start < zones.size();) {
            size_t end = start + 1;
            while (end < zones.size() && zones[end]->markMatrixInfo.roundId == zones[start]->markMatrixInfo.roundId)
                ++end;
            if (end - start > 1) {
                std::vector<int> areas;
                std::vector<double> densities;
                size_t smallest = start;
                for (size_t k = start; k < end; ++k) {
                    const int area = zones[k]->GetArea();
                    areas.push_back(area);
                    densities.push_back(
                        area > 0 ? static_cast<double>(zones[k]->markMatrixInfo.markCentres.size()) / area : 0.0);
                    if (area < areas[smallest - start])
                        smallest = k;
                }
                const int a = areas[smallest - start];
                const double d = densities[smallest - start];
                size_t kept = start;
                for (size_t k = start; k < end; ++k)
                    if (!(areas[k - start] > static_cast<int>(1.3 * a) && densities[k - start] < 0.6 * d))
                        zones[kept++] = zones[k];
                zones.erase(zones.begin() + static_cast<long>(kept), zones.begin() + static_cast<long>(end));
                end = kept;
            }
            start = end;
        }
    auto project = [](const VTPoint_<int>* v, int direction, int& low, int& high) {
        low = INT_MAX, high = INT_MIN;
        const double t = std::tan(direction * 3.141592653 / 180.0);
        for (int i = 0; i < 4; ++i) {
            const double c = direction == 90 ? v[i].x : v[i].y - v[i].x * t;
            const int value = static_cast<int>(std::max(-1e9, std::min(1e9, c)));
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    for (size_t k = 0; k < zones.size(); ++k)
        for (size_t g = k + 1; g < zones.size();) {
            const MarkMatrixBarcodeInfo& a = zones[k]->markMatrixInfo;
            const MarkMatrixBarcodeInfo& o = zones[g]->markMatrixInfo;
            const int cross1 = std::abs(a.pitchAngle - o.pitchAngleB), cross2 = std::abs(a.pitchAngleB - o.pitchAngle);
            const bool same = (std::abs(a.pitchAngle - o.pitchAngle) < 4 && std::abs(a.pitchAngleB - o.pitchAngleB) <= 3) ||
                              ((cross1 <= 3 || cross1 >= 177) && (cross2 <= 3 || cross2 >= 177));
            bool overlap = same;
            for (int direction : {a.pitchAngle, a.pitchAngleB}) {
                if (!overlap)
                    break;
                int kl, kh, gl, gh;
                project(a.areaVertices, direction, kl, kh);
                project(o.areaVertices, direction, gl, gh);
                overlap = gh >= kl && kh >= gl;
            }
            if (!overlap) {
                ++g;
                continue;
            }
            if (o.latticeScore > a.latticeScore ||
                (o.latticeScore == a.latticeScore && a.markCentres.size() < o.markCentres.size())) {
                zones.erase(zones.begin() + static_cast<long>(k));
                g = k + 1;
            } else {
                zones.erase(zones.begin() + static_cast<long>(g));
            }
        }
}

}  // namespace kjq
}  // namespace veltrosan

void StatisticCandidateMarkMatrixCodeArea(veltrosan::VTMatrix* binaryImage, veltrosan::VTContourImg* contourImg,
                                          veltrosan::kjq::entry::ZoneList& zones, int targetType,
                                          veltrosan::VT_TaskSettingBase* settings)
{
    using namespace veltrosan;
    using namespace veltrosan::kjq;
    zones.clear();
    if (!binaryImage || binaryImage->rows() <= 0 || binaryImage->cols() <= 0)
        return;
    veltrosan::VTContourImg* caller = contourImg;
    KJQStatisticLocatorBasedOnMarkMatrix locator(binaryImage, caller, static_cast<TargetCodeType>(targetType),
                                                 dynamic_cast<KJQ_BarcodeReaderTaskSetting*>(settings));
    auto exiting = [caller] { return caller && caller->IsNeedExiting(); };
    locator.CalcPossibleCodeArea(zones, false);
    if (exiting())
        return;
    if (zones.empty() || !IsGood(zones.front()->markMatrixInfo, 35)) {
        locator.CalcPossibleCodeArea(zones, true);
        if (exiting() || zones.empty())
            return;
    }
    if (targetType == TCT_DOTCODE)
        for (VTRef<KJQ_CodeArea>& zone : zones) {
            zone->markMatrixInfo.modulePitchA /= 2;
            zone->markMatrixInfo.modulePitchB /= 2;
        }
    locator.CodeAreaListFilter(zones);
    KJQStatisticLocatorBasedOnMarkMatrix::AdjustBoundOfCodeArea(zones, binaryImage->cols(), binaryImage->rows());
    if (exiting() || targetType != TCT_DOTCODE)
        return;
    for (VTRef<KJQ_CodeArea>& zone : zones) {
        MarkMatrixBarcodeInfo& info = zone->markMatrixInfo;
        if (info.isDotCodeCandidate)
            continue;
        for (int j = 0; j < 4 && !info.isDotCodeCandidate; ++j) {
            const VT_LineSegmentEnhanced edge(zone->GetVertex(j), zone->GetVertex((j + 1) % 4));
            const float limit = 0.8f * ((j % 2 == 0) ? info.modulePitchA : info.modulePitchB);
            std::vector<float> near;
            for (const VTPoint_<int>& p : info.markCentres) {
                const float d = std::fabs(edge.CalcDistanceToPoint(p));
                if (d < limit)
                    near.push_back(d);
            }
            if (near.size() <= 3) {
                info.isDotCodeCandidate = true;
                break;
            }
            std::sort(near.begin(), near.end());
            if (4 * (near.back() - near.front()) > near.front())
                info.isDotCodeCandidate = true;
        }
    }
}
