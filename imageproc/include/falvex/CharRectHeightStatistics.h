#pragma once

#include <utility>
#include <vector>

#include "falvex/VTCharRectTypeRecords.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

// Local maxima of values as (index, value), ascending; index 0 never, the
// first index of a plateau reached by a rise. With n < 2 peaks is kept.
VT_API void SeekPeakValue(int* values, int n, std::vector<std::pair<int, int>>& peaks);
// Dominant height of the rectangles (smoothed with radius 1); -1 when there
// is none or two distinct heights are equally strong.
VT_API int StatisticPeakHeightOfRects(std::vector<VTRect_<int>*>& rects, std::vector<std::pair<int, int>>& peaks);
// The one alignment tolerance of character typing for characters of height h.
VT_API float EstimateHeightDelta(int& h);
// Height-spread tolerance for characters of height h.
VT_API float EstimateHeightGap(int& h);
// |a / b - 0.5| < x.
VT_API bool IsAroundHalf(int a, int b, float x);
// Average height of the listed rectangles after trimming heights that do
// not agree; ids keeps the survivors, rejected receives the others.
VT_API int CalcAverageHeightOfCurType(std::vector<VTCharRectInfoStruct>& infos, std::vector<int>& ids,
                                      std::vector<int>& rejected);

}  // namespace veltrosan
