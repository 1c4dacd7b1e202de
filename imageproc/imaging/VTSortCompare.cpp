#include "falvex/VTSortCompare.h"

namespace veltrosan {

bool FeaturePosition_FeatureHeight_Compare_LargeToSmall(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second > b.second;
}

bool FeaturePosition_FeatureHeight_Compare_SmallToLarge(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second < b.second;
}

bool paircompTwoIntTmp1(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second < b.second;
}

bool CmpLargeToSmall(int a, int b)
{
    return a > b;
}

bool CmpByValueTwoInt(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.second > b.second;
}

bool sortVTPointByX(const IdxRectCenterPointStruct& a, const IdxRectCenterPointStruct& b)
{
    return a.cx < b.cx;
}

bool sortVTPointByY(const IdxRectCenterPointStruct& a, const IdxRectCenterPointStruct& b)
{
    return a.cy < b.cy;
}

bool sortVpUnit(const IdxDisUint& a, const IdxDisUint& b)
{
    return a.distance < b.distance;
}

}  // namespace veltrosan
