/*
 * Provides the geometry of image points: construction with optional clamping, distances, a cross
 * product and the ordering of three finder points. The ordering uses distances to find the corner
 * and then the sign of the cross product to settle the other two.
 */
#include "twod/common/ResultPoint.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace zxing {

ResultPoint::ResultPoint(float x, float y, bool keepNegative)
    : m_x(!keepNegative && x < 0 ? 0.0f : x), m_y(!keepNegative && y < 0 ? 0.0f : y)
{
}

ResultPoint::ResultPoint(int x, int y, bool keepNegative)
    : ResultPoint(static_cast<float>(x), static_cast<float>(y), keepNegative)
{
}

ResultPoint::ResultPoint(const veltrosan::VTPoint_<float>& point, bool keepNegative)
    : ResultPoint(point.x, point.y, keepNegative)
{
}

ResultPoint& ResultPoint::operator=(const veltrosan::VTPoint_<float>& point)
{
    m_x = point.x;
    m_y = point.y;
    return *this;
}

// Takes both x values first, then both y values, not two (x, y) pairs.
float ResultPoint::distance(float x1, float x2, float y1, float y2)
{
    float dx = x1 - x2;
    float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

float ResultPoint::distance(const ResultPoint& a, const ResultPoint& b)
{
    return distance(a.getX(), b.getX(), a.getY(), b.getY());
}

// For a (0, 10), b (0, 0) and c (10, 0) this gives 10 * 10 - 0 * 0 = 100, the positive sign that
// orderBestPatterns keeps.
float ResultPoint::crossProductZ(const ResultPoint& a, const ResultPoint& b, const ResultPoint& c)
{
    float bx = b.getX();
    float by = b.getY();
    return (c.getX() - bx) * (a.getY() - by) - (c.getY() - by) * (a.getX() - bx);
}

void ResultPoint::orderBestPatterns(std::vector<veltrosan::VTRef<ResultPoint>>& patterns)
{
    if (patterns.size() < 3 || !patterns[0] || !patterns[1] || !patterns[2])
        return;
    float d01 = distance(*patterns[0], *patterns[1]);
    float d12 = distance(*patterns[1], *patterns[2]);
    float d02 = distance(*patterns[0], *patterns[2]);
    veltrosan::VTRef<ResultPoint> a, b, c;
    // The corner lies opposite the longest side; on a tie the earlier branch wins.
    if (d12 >= d01 && d12 >= d02) {
        b = patterns[0];
        a = patterns[1];
        c = patterns[2];
    } else if (d02 >= d12 && d02 >= d01) {
        b = patterns[1];
        a = patterns[0];
        c = patterns[2];
    } else {
        b = patterns[2];
        a = patterns[0];
        c = patterns[1];
    }
    if (crossProductZ(*a, *b, *c) < 0.0f)
        std::swap(a, c);
    patterns[0] = a;
    patterns[1] = b;
    patterns[2] = c;
}

int URShift(int value, int shift)
{
    // The unsigned cast shifts in zeros: -1 by 28 gives 15.
    return static_cast<int>(static_cast<std::uint32_t>(value) >> (shift & 31));
}

}  // namespace zxing
