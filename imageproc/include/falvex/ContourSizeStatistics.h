#pragma once

#include <vector>

#include "falvex/ContourInfo.h"
#include "ostrune/VTExport.h"

namespace veltrosan {

// Smooths src into dst (window sums of the given radius) and writes the
// first index of the highest value into peak; peak stays when all are 0.
VT_API void StatisticPeakValue(int* src, int* dst, int n, int& peak, int radius);
// Smooths src into dst and appends, per run above 80 % of the highest value,
// the first index of the run's largest value (never index 0).
VT_API void StatisticPeakValues(int* src, int* dst, int n, std::vector<int>& peaks, int radius);
// Whether the boxes of the listed contours share one width (1), one height
// (2), both (3) or neither (0); the dominant sizes go to widthPeak and
// heightPeak. With classify false only the peaks are written and 0 returned.
VT_API int CountAllContour(std::vector<ContourInfo>& records, std::vector<int> ids, int& widthPeak, int& heightPeak,
                           int maxSize, int radius, bool classify, bool preferBoth);

}  // namespace veltrosan
