#include "ostrune/Quadrilateral.h"

#include <cmath>
#include <cstdint>

#include "HeronArea.h"

namespace veltrosan {
namespace basic_structures {

bool IsPointAtRightOfLine(const CPoint& a, const CPoint& b, const CPoint& p)
{
    // 64-bit so far-apart points cannot overflow.
    return int64_t{b.x - a.x} * (p.y - a.y) - int64_t{b.y - a.y} * (p.x - a.x) > 0;
}

int CalcDistanceOfPoints(const CPoint& a, const CPoint& b)
{
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dy = int64_t{a.y} - b.y;
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    return distance > 0 ? static_cast<int>(distance + 0.5f) : static_cast<int>(distance - 0.5f);
}

bool CQuadrilateral::Contains(const CPoint* p) const
{
    if (p == nullptr)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!IsPointAtRightOfLine(points[i], points[(i + 1) % 4], *p))
            return false;
    }
    return true;
}

int CQuadrilateral::GetArea() const
{
    int e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = CalcDistanceOfPoints(points[i], points[(i + 1) % 4]);
    const int diagonal = CalcDistanceOfPoints(points[0], points[2]);
    // Vertices 1 and 3 on one side of the diagonal: one triangle holds the other.
    const bool sameSide =
        IsPointAtRightOfLine(points[0], points[2], points[1]) == IsPointAtRightOfLine(points[0], points[2], points[3]);
    return heron::QuadrilateralArea(heron::TriangleArea(e[0], e[1], diagonal), heron::TriangleArea(e[2], e[3], diagonal),
                                    sameSide);
}

}  // namespace basic_structures
}  // namespace veltrosan
