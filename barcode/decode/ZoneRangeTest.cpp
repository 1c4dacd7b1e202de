/*
 * Reduces a zone's four corners to mean side lengths with a tolerance for each, and tests an angle
 * or a length against one range of a format entry. The measure comes first: the header's template
 * hands its fields to the two range tests.
 */
#include "decode/ZoneRangeTest.h"

#include <algorithm>
#include <cmath>

#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

double distance(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // Widening before the subtraction keeps far-apart coordinates from overflowing int.
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

}  // namespace

ZoneRangeMeasure MeasureZoneForRanges(const KJQ_CodeArea& zone, int scale)
{
    VTPoint_<int> v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = VTPoint_<int>(zone.GetVertex(k).x * scale, zone.GetVertex(k).y * scale);
    ZoneRangeMeasure m;
    m.width = MathUtils::round(static_cast<float>((distance(v[0], v[1]) + distance(v[2], v[3])) / 2));
    m.height = MathUtils::round(static_cast<float>((distance(v[0], v[3]) + distance(v[1], v[2])) / 2));
    const float modules = 5 * zone.moduleSize;
    // The tenth is an integer division: width 237 with moduleSize 3 gives max(15, 23) = 23.
    m.widthTolerance = static_cast<int>(std::max(modules, static_cast<float>(m.width / 10)));
    m.heightTolerance = static_cast<int>(std::max(modules, static_cast<float>(m.height / 10)));
    m.angle = zone.angle;
    return m;
}

bool IsInAngleRange(int angle, int lo, int hi)
{
    const long long low = lo <= 3 ? 0 : static_cast<long long>(lo) - 3;
    const long long high = (hi < 0 || hi > 356) ? 360 : static_cast<long long>(hi) + 3;
    return angle >= low && angle <= high;
}

bool IsInSizeRange(int value, int lo, int hi, int tolerance)
{
    // With lo 100, hi 200 and tolerance 23, values from 77 to 223 pass.
    const long long low = std::max(static_cast<long long>(lo) - tolerance, 0LL);
    long long high = hi <= 0 ? LLONG_MAX : static_cast<long long>(hi) + tolerance;
    if (hi > 0 && high > INT_MAX)
        high = hi;
    return value >= low && value <= high;
}

}  // namespace kjq
}  // namespace veltrosan
