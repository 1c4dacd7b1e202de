/*
 * Gives a one-axis measurement its empty state, also used at construction, and an ordering by
 * module size.
 */
#include "twod/detector/OneDimensionPatternInfo.h"

namespace zxing {
namespace qrcode {

void OneDimensionPatternInfo::Init()
{
    score = 0.0f;
    for (int k = 0; k < 3; ++k) {
        centres[k] = 0.0f;
        centreCounts[k] = 0;
    }
    moduleSize = 0.0f;
    kind = 0;
    // Existing records are kept, so a second call on one object leaves two placeholders.
    ringPoints.push_back(veltrosan::MakeRef<FinderPatternRingPoints>());
}

bool CmpByOneDimensionPatternInfoModuleSize(const OneDimensionPatternInfo& a, const OneDimensionPatternInfo& b)
{
    return a.moduleSize < b.moduleSize;
}

}  // namespace qrcode
}  // namespace zxing
