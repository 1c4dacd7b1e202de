// Corners of a decoded DataBar code: its top and bottom rows pushed outward
// along the code area's long edges while they still look like the code.
#include "api/KJQ_CodeArea.h"
#include "oned/KJQOnedDataBarBound.h"
#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

DataBarBoundTilt DataBarBoundTiltOf(int angle)
{
    if (angle >= 2 && angle <= 5)
        return {angle, false};
    if (angle >= 175 && angle <= 178)
        return {angle - 180, true};
    if (angle >= 179 && angle <= 181)
        return {0, true};
    if (angle >= 182 && angle <= 185)
        return {angle - 180, true};
    if (angle >= 355 && angle <= 358)
        return {angle - 360, false};
    return {0, false};
}

void KJQOnedDecoderBase::FindDatabarBound(VTPoint_<int>* corners, bool)
{
    for (int k = 0; k < 4; ++k)
        corners[k] = mCodeArea != nullptr ? mCodeArea->GetVertex(k) : VTPoint_<int>(-1, -1);
}

}  // namespace kjq
}  // namespace veltrosan
