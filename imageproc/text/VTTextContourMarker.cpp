/*
 * Marks contours that look like text because their size is common in the image.
 * MarkSuspectTextContours takes the ids chosen by ClassifyProcessedContours, lets
 * DominantSizeContours build width and height histograms over them, and marks the contours whose
 * size lies near a strong peak, together with their direct children. The keep list runs parallel
 * to the id list, so neither may be reordered on its own.
 */
#include "falvex/VTTextContourMarker.h"

#include <algorithm>
#include <climits>

#include "falvex/VTStatisticalIndicator.h"
#include "ostrune/VTLog.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

VTTextContourMarker::VTTextContourMarker(int) : VTTimeoutChecker(nullptr) {}

// The thread count is just logged. On a timeout the error code is set and the ids gathered so far
// are still returned.
std::vector<int> VTTextContourMarker::ClassifyProcessedContours(VTRef<ContourptsAndHierarchySet>& set, int maxThreads,
                                                                int minPoints)
{
    std::vector<std::vector<VTPoint_<int>>>& contours = set->GetContourSet(true);
    std::vector<ContourInfo>& infos = set->GetContourInfoSet();
    if (VTLog::m_instance.AllowLogging(9, kLogModeText))
        VTLog::m_instance.WriteTextLog(9, "ClassifyProcessedContours maxThreads %d", maxThreads);
    // One pass on the calling thread: the ascending order several workers
    // with contiguous shares would give.
    std::vector<int> ids;
    ids.reserve(400);
    int processed = 0;
    for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
        if (static_cast<int>(contours[i].size()) < minPoints)
            continue;
        // Only contours that pass the point filter are counted, so the clock is polled once per
        // 1024 contours of real work, not per 1024 entries.
        if (++processed % 1024 == 0) {
            VTSourceImageObject* source = GetSourceImageObject();
            if (source && source->IsTimeOut()) {
                if (VTLog::m_instance.AllowLogging(9, kLogModeText))
                    VTLog::m_instance.WriteTextLog(9, "IsNeedExiting true");
                SetErrorCode(-10026);
                break;
            }
        }
        if (infos[i].levelIdx == -1)
            set->GetContourLevelIdx(i);
        if (!infos[i].quadReady)
            set->GetContourQuadVertices(i);
        if (infos[i].levelIdx % 2 == 0)
            ids.push_back(i);
    }
    return ids;
}

// No value may exceed maxValue, since values index the histogram directly. A negative maxValue
// returns before the histogram is allocated; a negative value returns no peaks but leaves a partly
// filled histogram.
std::vector<std::pair<int, int>> SizeHistogramPeaks(std::vector<int>& values, int maxValue,
                                                    VTArrayRef<int>& histogram, int radius)
{
    if (maxValue < 0)
        return {};
    histogram = VTArrayRef<int>(maxValue + 1);
    for (int v : values) {
        if (v < 0)
            return {};
        ++(*histogram)[v];
    }
    VTStatisticalIndicator indicator(histogram->data(), maxValue + 1, radius, true, false);
    indicator.CalcPeaksOrValleys(-1, 3, PVCM_PEAK);
    // The order matters to MarkDominantSizeBands, which stops at the first peak whose band is too
    // weak.
    indicator.SortPeaksOrValleysInfoByValue(PVCM_PEAK, true);
    return indicator.peaks;
}

namespace {

void MarkDominantSizeBands(const std::vector<std::pair<int, int>>& peaks, const VTArrayRef<int>& histogram,
                           int largest, size_t total, std::vector<char>& marks)
{
    if (!histogram)
        return;
    for (const auto& peak : peaks) {
        const int p = peak.first;
        // The band runs from 65% to 135% of the peak, so a peak at 20 covers sizes 13 to 27. Both
        // ends are clamped to largest, the last valid index of the histogram and of the marks.
        const int lo = p * 0.65 < largest ? static_cast<int>(p * 0.65) : largest;
        const int hi = p * 1.35 + 0.5 < largest ? static_cast<int>(p * 1.35 + 0.5) : largest;
        int sum = 0;
        for (int k = lo; k <= hi; ++k)
            sum += (*histogram)[k];
        // A band needs at least 30% of the contours, for example 60 of 200. A weak one ends the
        // whole search, so later peaks are not tried.
        if (static_cast<float>(sum) / static_cast<float>(total) < 0.3f)
            return;
        std::fill(marks.begin() + lo, marks.begin() + hi + 1, 1);
    }
}

}  // namespace

std::vector<char> DominantSizeContours(std::vector<ContourInfo>& infos, const std::vector<int>& ids)
{
    const size_t total = ids.size();
    std::vector<int> widths, heights;
    int largest = 0;
    for (int id : ids) {
        widths.push_back(infos[static_cast<size_t>(id)].boundBox.width);
        heights.push_back(infos[static_cast<size_t>(id)].boundBox.height);
        // One maximum over both dimensions gives the two histograms and the two mark tables the
        // same length.
        largest = std::max(largest, std::max(widths.back(), heights.back()));
    }
    VTArrayRef<int> heightHist, widthHist;
    const auto heightPeaks = SizeHistogramPeaks(heights, largest, heightHist, 2);
    const auto widthPeaks = SizeHistogramPeaks(widths, largest, widthHist, 2);
    std::vector<char> heightMark(static_cast<size_t>(largest) + 1, 0), widthMark(heightMark);
    MarkDominantSizeBands(heightPeaks, heightHist, largest, total, heightMark);
    MarkDominantSizeBands(widthPeaks, widthHist, largest, total, widthMark);
    std::vector<char> keep(total, 0);
    for (size_t k = 0; k < total; ++k) {
        // One common dimension is enough: a narrow letter of usual height stays even if its width
        // is rare.
        if (!widthMark[static_cast<size_t>(widths[k])] && !heightMark[static_cast<size_t>(heights[k])])
            continue;
        float shortSide = 0, longSide = 0;
        CalculateShortAndLongOppositeSides(infos[static_cast<size_t>(ids[k])], shortSide, longSide);
        // Very long shapes such as rules are dropped: 100 by 5 stays, 101 by 5 goes.
        keep[k] = longSide <= 20 * shortSide;
    }
    return keep;
}

std::vector<std::pair<int, int>> VTTextContourMarker::PeakStatisticHelper(std::vector<int>& values, int maxValue,
                                                                          VTArrayRef<int>& histogram, int radius)
{
    return SizeHistogramPeaks(values, maxValue, histogram, radius);
}

void VTTextContourMarker::MarkSuspectTextContours(VTRef<ContourptsAndHierarchySet>& set, int maxThreads)
{
    if (!set)
        return;
    const std::vector<int> ids = ClassifyProcessedContours(set, maxThreads, 16);
    const size_t total = ids.size();
    // With fewer than 128 contours nothing is marked, as shares of so small a histogram say
    // little.
    if (total < 128)
        return;
    std::vector<ContourInfo>& infos = set->GetContourInfoSet();
    const std::vector<char> keep = DominantSizeContours(infos, ids);
    std::vector<std::vector<VTPoint_<int>>>& contours = set->GetContourSet(true);
    std::vector<cv::Vec4i>& hierarchy = set->GetContourHierarchySet();
    for (size_t k = 0; k < ids.size(); ++k) {
        if (!keep[k])
            continue;
        ContourInfo& info = infos[ids[k]];
        info.suspectTextMark = true;
        if (hierarchy[ids[k]][2] >= 0) {
            TraverseChildContour(infos, ids[k], contours, hierarchy, INT_MAX);
            // Children are marked whatever their own size, since they belong to a contour that has
            // already passed.
            for (int child : info.children)
                infos[child].suspectTextMark = true;
        }
    }
}

}  // namespace veltrosan
