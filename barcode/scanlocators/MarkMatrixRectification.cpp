#include "scanlocators/MarkMatrixRectification.h"

#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

void RectifyCornerEdges(const VTPoint_<int>& corner, const VTPoint_<int>& first, const VTPoint_<int>& second,
                        VTPoint_<float>* out)
{
    VT_LineSegmentEnhanced e1(corner, first), e2(corner, second);
    int v = e2.CalcAngle() % 360 - e1.CalcAngle() % 360;
    if (v < 0)
        v += 360;
    e2.Rotate(LSPA_START_POINT, v < 180 ? 90 - v : 270 - v);
    const int a = e1.CalcAngle() % 360;
    const int turn = a >= 91 && a <= 269 ? 180 - a : -a;
    e1.Rotate(LSPA_START_POINT, turn);
    e2.Rotate(LSPA_START_POINT, turn);
    out[0] = VTPoint_<float>(static_cast<float>(e1.endPoint.x), static_cast<float>(e1.endPoint.y));
    out[1] = VTPoint_<float>(static_cast<float>(e1.startPoint.x), static_cast<float>(e1.startPoint.y));
    out[2] = VTPoint_<float>(static_cast<float>(e2.endPoint.x), static_cast<float>(e2.endPoint.y));
}

}  // namespace kjq
}  // namespace veltrosan
