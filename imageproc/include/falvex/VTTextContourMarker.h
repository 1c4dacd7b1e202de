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

// Histogram of values (0..maxValue) and its peaks, highest first; none when
// a value is negative.
VT_API std::vector<std::pair<int, int>> SizeHistogramPeaks(std::vector<int>& values, int maxValue,
                                                           VTArrayRef<int>& histogram, int radius);
// Marks every size within +-35 % of the given peaks, in their order, until a
// band holds less than 30 % of total; marks has largest + 1 entries.
VT_API void MarkDominantSizeBands(const std::vector<std::pair<int, int>>& peaks, const VTArrayRef<int>& histogram,
                                  int largest, size_t total, std::vector<char>& marks);

}  // namespace veltrosan
