#pragma once

#include <utility>

#include "ostrune/VTExport.h"

namespace veltrosan {

// A candidate's position in its list and its centre.
struct IdxRectCenterPointStruct {
    int idx = 0;
    int cx = 0;
    int cy = 0;
};

// A candidate position with a distance and a position along a searched line.
struct IdxDisUint {
    int idx = 0;
    int distance = 0;
    int position = 0;
};

// Strict orderings used with std::sort across the imaging and text code.
VT_API bool FeaturePosition_FeatureHeight_Compare_LargeToSmall(const std::pair<int, int>& a,
                                                               const std::pair<int, int>& b);
VT_API bool FeaturePosition_FeatureHeight_Compare_SmallToLarge(const std::pair<int, int>& a,
                                                               const std::pair<int, int>& b);
VT_API bool paircompTwoIntTmp1(const std::pair<int, int>& a, const std::pair<int, int>& b);
VT_API bool CmpLargeToSmall(int a, int b);
VT_API bool CmpByValueTwoInt(const std::pair<int, int>& a, const std::pair<int, int>& b);
VT_API bool sortVTPointByX(const IdxRectCenterPointStruct& a, const IdxRectCenterPointStruct& b);
VT_API bool sortVTPointByY(const IdxRectCenterPointStruct& a, const IdxRectCenterPointStruct& b);
VT_API bool sortVpUnit(const IdxDisUint& a, const IdxDisUint& b);

}  // namespace veltrosan
