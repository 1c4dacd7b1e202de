#include "ostrune/Quadrilateral.h"

#include <cmath>
#include <cstdint>

namespace veltrosan {
namespace basic_structures {

namespace {

// Heron's formula on rounded integer sides; a product that rounding drove
// negative counts as a degenerate triangle.
int TriangleArea(int side1, int side2, int diagonal)
{
    const int64_t s = (side1 + side2 + diagonal) >> 1;
    const int64_t product = s * (s - diagonal) * (s - side1) * (s - side2);
    if (product <= 0)
        return 0;
    return static_cast<int>(std::sqrt(static_cast<double>(product)));
}

}  // namespace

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
    const int area1 = TriangleArea(e[0], e[1], diagonal);
    const int area2 = TriangleArea(e[2], e[3], diagonal);
    // Vertices 1 and 3 on one side of the diagonal: one triangle holds the other.
    if (IsPointAtRightOfLine(points[0], points[2], points[1]) != IsPointAtRightOfLine(points[0], points[2], points[3]))
        return area1 + area2;
    return area1 > area2 ? area1 - area2 : area2 - area1;
}

}  // namespace basic_structures
}  // namespace veltrosan
