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

}  // namespace veltrosan
