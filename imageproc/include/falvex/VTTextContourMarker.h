#pragma once

#include <utility>
#include <vector>

#include "falvex/ContourptsAndHierarchySet.h"
#include "falvex/VTTimeoutChecker.h"
#include "ostrune/VTArray.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// Marks contours of a dominant character width or height, and their direct
// children, as suspected text before text rows are grouped.
class VT_API VTTextContourMarker : public VTTimeoutChecker {
public:
    explicit VTTextContourMarker(int unused);

    // Even-level contours of at least minPoints points, ascending; stops early
    // (error -10026) when the source image times out.
    std::vector<int> ClassifyProcessedContours(VTRef<ContourptsAndHierarchySet>& set, int maxThreads, int minPoints);
    void MarkSuspectTextContours(VTRef<ContourptsAndHierarchySet>& set, int maxThreads);
    // Histogram of values (0..maxValue) and its peaks, highest first.
    std::vector<std::pair<int, int>> PeakStatisticHelper(std::vector<int>& values, int maxValue,
                                                         VTArrayRef<int>& histogram, int radius);
};

// Peaks of the histogram of values (0..maxValue) smoothed over radius,
// highest first; none for a negative value or maximum.
VT_API std::vector<std::pair<int, int>> SizeHistogramPeaks(std::vector<int>& values, int maxValue,
                                                           VTArrayRef<int>& histogram, int radius);

// For each listed contour: whether its width or height lies within +-35 %
// of a dominant size of all listed contours (peaks highest first, while a
// band holds 30 % of them) and its long side is at most 20 times its short.
VT_API std::vector<char> DominantSizeContours(std::vector<ContourInfo>& infos, const std::vector<int>& ids);

}  // namespace veltrosan
