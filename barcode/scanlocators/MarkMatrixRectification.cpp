/*
 * Computes the perspective transform that straightens a skewed quadrilateral. GetWarpMatOfCode
 * picks a corner, lets RectifyCornerEdges square its two edges, adds the fourth target and then
 * settles turning sense, quarter turn and offset. Sources and targets are paired by index
 * throughout, so a swap must be made in both lists.
 */
#include "scanlocators/MarkMatrixRectification.h"

#include <algorithm>

#include "falvex/VTTransform.h"
#include "ostrune/VTLineSegmentEnhanced.h"

namespace veltrosan {
namespace kjq {

void RectifyCornerEdges(const VTPoint_<int>& corner, const VTPoint_<int>& first, const VTPoint_<int>& second,
                        VTPoint_<float>* out)
{
    VT_LineSegmentEnhanced e1(corner, first), e2(corner, second);
    // v is the angle from e1 to e2, brought into 0..359. The nearer right angle on the same side
    // is then the goal: v = 80 turns e2 by 10, v = 300 by -30.
    int v = e2.CalcAngle() % 360 - e1.CalcAngle() % 360;
    if (v < 0)
        v += 360;
    e2.Rotate(LSPA_START_POINT, v < 180 ? 90 - v : 270 - v);
    const int a = e1.CalcAngle() % 360;
    // An edge that points mostly left goes to 180, any other to 0, so a = 170 turns by 10. Both
    // edges take the same turn, which keeps their right angle.
    const int turn = a >= 91 && a <= 269 ? 180 - a : -a;
    e1.Rotate(LSPA_START_POINT, turn);
    e2.Rotate(LSPA_START_POINT, turn);
    out[0] = VTPoint_<float>(static_cast<float>(e1.endPoint.x), static_cast<float>(e1.endPoint.y));
    out[1] = VTPoint_<float>(static_cast<float>(e1.startPoint.x), static_cast<float>(e1.startPoint.y));
    out[2] = VTPoint_<float>(static_cast<float>(e2.endPoint.x), static_cast<float>(e2.endPoint.y));
}

void GetWarpMatOfCode(VTMatrix*, const VTPoint_<int>* vertices, std::vector<int>& cornerPair, int, VTMatrix& warp)
{
    // The corner is the higher index of the pair: {1, 2} gives corner 2, first 1, second 3,
    // opposite 0. Indexes 3 and 0 differ by 3 and so use vertex 0, as does a list that is too
    // short.
    const int i = cornerPair.size() >= 2 ? std::max(cornerPair[0], cornerPair[1]) : 0;
    const int j = cornerPair.size() >= 2 ? std::min(cornerPair[0], cornerPair[1]) : 0;
    const bool pair = i - j == 1;
    const VTPoint_<int>& corner = vertices[pair ? i : 0];
    const VTPoint_<int>& first = vertices[pair ? i - 1 : 1];
    const VTPoint_<int>& second = vertices[pair ? (i + 1) % 4 : 3];
    const VTPoint_<int>& opposite = vertices[pair ? (i + 2) % 4 : 2];
    auto f = [](const VTPoint_<int>& p) { return VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y)); };
    std::vector<VTPoint_<float>> from = {f(corner), f(first), f(opposite), f(second)};
    VTPoint_<float> r[3];
    RectifyCornerEdges(corner, first, second, r);
    std::vector<VTPoint_<float>> to = {r[1], r[0], VTPoint_<float>(r[0].x + r[2].x - r[1].x, r[0].y + r[2].y - r[1].y),
                                       r[2]};
    // The targets must run round the same way as the sources; the first
    // target edge is always horizontal, so its turn decides (right of the
    // corner exactly when above the third target is the other turn).
    const bool firstRight = to[1].x > to[0].x, firstAbove = to[1].y < to[2].y;
    if (firstRight == firstAbove) {
        std::swap(from[1], from[3]);
        std::swap(to[1], to[3]);
    }
    // The edges are now parallel to the axes, so two targets on one side tell which corner of the
    // rectangle to[0] is: left and above means bottom right and a half turn.
    int leftOf = 0, above = 0;
    for (size_t k = 1; k < 4; ++k) {
        leftOf += to[k].x < to[0].x ? 1 : 0;
        above += to[k].y < to[0].y ? 1 : 0;
    }
    const double turn = leftOf >= 2 && above >= 2 ? 180 : leftOf >= 2 ? 90 : above >= 2 ? 270 : 0;
    if (turn != 0) {
        const VTPoint_<float> mid((to[0].x + to[2].x) / 2, (to[0].y + to[2].y) / 2);
        const VTRef<VTMatrix> rotation = VTTransform::GetRotationMatrix(mid, turn, 1.0);
        for (VTPoint_<float>& t : to) {
            VTPoint_<float> out;
            VTTransform::CalOperatePt(t, out, rotation.get());
            t = out;
        }
    }
    float minX = to[0].x, minY = to[0].y;
    for (const VTPoint_<float>& t : to) {
        minX = std::min(minX, t.x);
        minY = std::min(minY, t.y);
    }
    // Only a negative minimum is shifted away: minX = -12 moves everything by 17, while minX = 40
    // just gains the margin and becomes 45.
    for (VTPoint_<float>& t : to)
        t = VTPoint_<float>(t.x - std::min(0.0f, minX) + 5, t.y - std::min(0.0f, minY) + 5);
    const VTRef<VTMatrix> m = VTTransform::GetPerspectiveTransform(from, to);
    warp = m ? *m : VTMatrix();
}

}  // namespace kjq
}  // namespace veltrosan
