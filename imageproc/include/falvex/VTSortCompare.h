#pragma once

#include <utility>

#include "ostrune/VTExport.h"

namespace veltrosan {

struct IdxRectCenterPointStruct {
    int index;
    int x;
    int y;
};

struct IdxDisUint {
    int index;
    int distance;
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
