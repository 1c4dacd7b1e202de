/*
 * Keeps a segment's integer end points together with its cached length, angle, line equation and
 * middle point, and moves, turns, stretches and compares such segments. Const queries fill a cache
 * on first use, with a sentinel marking it unset, so code that changes the end points must
 * afterwards drop what no longer holds. Since const calls write these caches, threads sharing a
 * segment need a lock. Angles are whole degrees turning from the x axis towards growing y, which
 * is downwards.
 */
#include "ostrune/VTLineSegmentEnhanced.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace veltrosan {

namespace {

using MathUtils::kPi;
using MathUtils::round;

// Gives 0..359, and 0 for a zero vector. For (0, -1) atan2 yields -90, which becomes 270.
int AngleByRule(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return 0;
    const float degrees = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) / kPi * 180);
    const int angle = round(degrees);
    return angle < 0 ? angle + 360 : angle;
}

// Short segments are common (edges of small zones): look their angles up.
class AngleTable {
public:
    AngleTable()
    {
        for (int dx = -10; dx <= 10; ++dx)
            for (int dy = -10; dy <= 10; ++dy)
                m_angles[(dx + 10) * 21 + (dy + 10)] = AngleByRule(dx, dy);
    }
    // Shifting by 10 makes both indices 0..20, so (3, 4) is entry 13 * 21 + 14 = 287. There is no
    // range check here; AngleOf makes it.
    int Get(int dx, int dy) const { return m_angles[(dx + 10) * 21 + (dy + 10)]; }

private:
    int m_angles[21 * 21];
};

int AngleOf(int dx, int dy)
{
    // Filled once, on the first call.
    static const AngleTable table;
    if (std::abs(dx) <= 10 && std::abs(dy) <= 10)
        return table.Get(dx, dy);
    return AngleByRule(dx, dy);
}

// Radians of a whole-degree angle the way every constructor and translation
// of the segment computes them.
double Radians(int angleDegrees)
{
    return static_cast<float>(angleDegrees / 180.0f) * kPi;
}

}  // namespace

VT_LineSegmentEnhanced::VT_LineSegmentEnhanced(const VTPoint_<int>& start, const VTPoint_<int>& end)
    : VT_LineSegment(start, end)
{
    Init();
}

VT_LineSegmentEnhanced::VT_LineSegmentEnhanced(const VT_LineSegment& segment) : VT_LineSegment(segment)
{
    Init();
}

// Keeps the requested angle and length in the caches, although the rounded end point may not match
// them: angle 10 and length 3 give the offset (3, 1), whose own angle would be 18.
VT_LineSegmentEnhanced::VT_LineSegmentEnhanced(const VTPoint_<int>& start, int angleDegrees, int length)
{
    const double t = Radians(angleDegrees);
    startPoint = start;
    endPoint = VTPoint_<int>(start.x + round(static_cast<float>(length * std::cos(t))),
                             start.y + round(static_cast<float>(length * std::sin(t))));
    // Has to come before the two assignments below, since it clears both caches.
    InitEnhanced(true, true, true);
    m_angle = angleDegrees;
    m_length = static_cast<float>(length);
}

// Drops the caches that the caller's change made stale. A translation keeps length and angle, a
// rotation keeps the length. Pixel length and middle point are cleared whatever the flags.
void VT_LineSegmentEnhanced::InitEnhanced(bool resetLength, bool resetAngle, bool resetEquation)
{
    if (resetLength)
        m_length = -1.0f;
    if (resetAngle)
        m_angle = kUnsetInt;
    if (resetEquation) {
        m_a = 0.0f;
        // This value alone tells CalcEquation to compute again, so it must be reset along with the
        // other coefficients.
        m_b = kUnsetFloat;
        m_c = 0.0f;
        m_xIntercept = kUnsetFloat;
        m_yIntercept = kUnsetFloat;
        m_norm = kUnsetFloat;
    }
    m_pixelLength = 0;
    // Only x is tested for the sentinel, so y can keep its old value.
    m_middle.x = kUnsetInt;
}

// Reversing the direction leaves the length valid and turns a known angle by half a circle: 30
// becomes 210 and 270 becomes 90.
void VT_LineSegmentEnhanced::SwapVertices()
{
    std::swap(startPoint, endPoint);
    if (m_angle != kUnsetInt)
        m_angle = (m_angle + 180) % 360;
    InitEnhanced(false, false, true);
}

float VT_LineSegmentEnhanced::GetRealLength() const
{
    if (m_length < 0) {
        // Doubles, because the squares of long segments exceed an int.
        const double dx = static_cast<double>(endPoint.x) - startPoint.x;
        const double dy = static_cast<double>(endPoint.y) - startPoint.y;
        m_length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    }
    return m_length;
}

// Counts the pixels along the longer axis with both ends included: (0, 0)-(3, 1) has 4. A point
// has 1, which leaves 0 free to mean not computed.
int VT_LineSegmentEnhanced::GetPixelLength() const
{
    if (m_pixelLength == 0)
        m_pixelLength = std::max(std::abs(endPoint.x - startPoint.x), std::abs(endPoint.y - startPoint.y)) + 1;
    return m_pixelLength;
}

const VTPoint_<int>& VT_LineSegmentEnhanced::CalcMiddlePointCoord() const
{
    // The shift rounds down, so x values 3 and 6 give 4, and -3 and 0 give -2.
    if (m_middle.x == kUnsetInt)
        m_middle = VTPoint_<int>((startPoint.x + endPoint.x) >> 1, (startPoint.y + endPoint.y) >> 1);
    return m_middle;
}

int VT_LineSegmentEnhanced::CalcAngle() const
{
    if (m_angle == kUnsetInt)
        m_angle = DirectionAngle(startPoint, endPoint);
    return m_angle;
}

int VT_LineSegmentEnhanced::DirectionAngle(const VTPoint_<int>& from, const VTPoint_<int>& to)
{
    return AngleOf(to.x - from.x, to.y - from.y);
}

// Finds a, b and c with a * x + b * y + c = 0, scaled so that b is 1, or a is 1 for a vertical
// line. For (0, 0)-(10, 5) the raw 5, -10, 0 become -0.5, 1, 0, so a is the negated slope. A
// zero-length segment keeps all three at 0.
void VT_LineSegmentEnhanced::CalcEquation() const
{
    if (std::fabs(m_b - kUnsetFloat) >= 0.01f)
        return;
    m_a = static_cast<float>(endPoint.y - startPoint.y);
    m_b = static_cast<float>(startPoint.x - endPoint.x);
    m_c = static_cast<float>(endPoint.x) * startPoint.y - static_cast<float>(startPoint.x) * endPoint.y;
    // m_b must be overwritten last, as the other two are divided by it.
    if (m_b != 0) {
        m_a /= m_b;
        m_c /= m_b;
        m_b = 1;
    } else if (m_a != 0) {
        m_c /= m_a;
        m_a = 1;
    }
    m_norm = std::sqrt(m_a * m_a + m_b * m_b);
}

float VT_LineSegmentEnhanced::CalcX(int y) const
{
    bool ok = false;
    return CalcX(y, ok);
}

float VT_LineSegmentEnhanced::CalcY(int x) const
{
    bool ok = false;
    return CalcY(x, ok);
}

// With ok false the line is horizontal or nearly so and the result is only the unset marker. The
// limit applies to the slope: (0, 0)-(2000, 1) has a = -0.0005 and is refused.
float VT_LineSegmentEnhanced::CalcX(int y, bool& ok) const
{
    CalcEquation();
    ok = std::fabs(m_a) >= 0.001f;
    return ok ? -(y * m_b + m_c) / m_a : kUnsetFloat;
}

// The counterpart of CalcX; since b is scaled to 1 or 0, only vertical and zero-length segments
// are refused.
float VT_LineSegmentEnhanced::CalcY(int x, bool& ok) const
{
    CalcEquation();
    ok = std::fabs(m_b) >= 0.001f;
    return ok ? -(x * m_a + m_c) / m_b : kUnsetFloat;
}

// The result is signed and refers to the endless line, not the segment: for (0, 0)-(10, 0) the
// point (30, -4) gives -4. Callers wanting a plain distance must take the absolute value.
float VT_LineSegmentEnhanced::CalcDistanceToPoint(const VTPoint_<int>& p) const
{
    CalcEquation();
    // A segment shrunk to a point has the equation 0 = 0, which every point
    // satisfies (see CalcPointStatusOnLineEquation): 0, not 0 / 0.
    if (!(m_norm > 0.0f))
        return 0.0f;
    return (m_a * p.x + m_b * p.y + m_c) / m_norm;
}

int VT_LineSegmentEnhanced::CalcPointStatusOnLineEquation(const VTPoint_<int>& p) const
{
    CalcEquation();
    const float v = m_a * p.x + m_b * p.y + m_c;
    // The cast drops the fraction, so any value between -1 and 1 counts as on the line. With b
    // scaled to 1 that value is the offset in y, not the perpendicular distance.
    if (static_cast<int>(v) == 0)
        return 0;
    return v > 0 ? 1 : -1;
}

// Returns 0 within the tolerance, otherwise 3 for a negative cross product and 1 for the rest. For
// a segment running right, 1 is the side below it. Unlike CalcPointStatusOnLineEquation, the side
// depends on the segment's direction.
int VT_LineSegmentEnhanced::CalcPointPositionStatus(const VTPoint_<int>& p, int tolerance) const
{
    const int64_t dx = int64_t{endPoint.x} - startPoint.x;
    const int64_t dy = int64_t{endPoint.y} - startPoint.y;
    const int64_t cross = (p.y - startPoint.y) * dx - (p.x - startPoint.x) * dy;
    // Without a tolerance 0 is never returned, and a point exactly on the line gives 1.
    if (tolerance <= 0)
        return cross < 0 ? 3 : 1;
    // Asked for every point a quadrilateral tests: the distance |cross| / length
    // is below the tolerance exactly when cross^2 < tolerance^2 * length^2, in
    // whole numbers, which the square root and quotient agree with while
    // tolerance^2 * length^2 stays far below the precision of a double.
    const uint64_t absCross = static_cast<uint64_t>(cross < 0 ? -cross : cross);
    const uint64_t squaredLength = static_cast<uint64_t>(dx * dx + dy * dy);
    const uint64_t t = static_cast<uint64_t>(tolerance);
    // These limits keep both products below within 64 bits.
    if (absCross < (uint64_t{1} << 31) && squaredLength < (uint64_t{1} << 31) && t < (uint64_t{1} << 9) &&
        t * t * squaredLength < (uint64_t{1} << 50)) {
        // For (0, 0)-(10, 0) and the point (5, 2) the cross product is 20: tolerance 3 compares
        // 900 with 400 and gives 0, tolerance 2 compares 400 with 400 and gives 1. The comparison
        // is strict, so a zero-length segment gives 1 as well.
        if (t * t * squaredLength > absCross * absCross)
            return 0;
        return cross < 0 ? 3 : 1;
    }
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (tolerance > std::abs(static_cast<double>(cross)) / length)
        return 0;
    return cross < 0 ? 3 : 1;
}

// The angle loses its direction, 270 becoming 90. The intercept is x at y = 0 for VCA_X_AXIS and y
// at x = 0 for VCA_Y_AXIS, or the unset marker if the line never crosses; another axis value
// leaves the argument untouched.
void VT_LineSegmentEnhanced::GetLineEquation(float& intercept, int& angleMod180, VT_Coordinates_Axis axis) const
{
    angleMod180 = CalcAngle() % 180;
    if (axis == VCA_X_AXIS) {
        if (m_xIntercept == kUnsetFloat)
            m_xIntercept = CalcX(0);
        intercept = m_xIntercept;
    } else if (axis == VCA_Y_AXIS) {
        if (m_yIntercept == kUnsetFloat)
            m_yIntercept = CalcY(0);
        intercept = m_yIntercept;
    }
}

// Returns 0 for nearly parallel, 1 for nearly perpendicular and -1 otherwise, ignoring direction.
// Angles 178 and 3 differ by 175, which folds to 5, so a tolerance of 10 calls them parallel. The
// parallel test comes first and wins if a large tolerance fits both.
int VT_LineSegmentEnhanced::CalcPositionStatusOfInputLine(const VT_LineSegmentEnhanced& other, int tolerance) const
{
    int d = std::abs(CalcAngle() % 180 - other.CalcAngle() % 180);
    if (d > 90)
        d = 180 - d;
    if (d < tolerance)
        return 0;
    if (90 - d < tolerance)
        return 1;
    return -1;
}

namespace {

// Reduces the difference to the domain's range. Angles 350 and 10 differ by 340, which VAD_360
// returns as it is while VAD_180 and VAD_90 give 20; a difference of 100 stays 100 in VAD_180 and
// becomes 80 in VAD_90.
int FoldAngleDifference(int otherAngle, int angle, VT_Angle_Domain domain)
{
    const int d = std::abs(otherAngle % 360 - angle);
    switch (domain) {
    case VAD_360:
        return d;
    case VAD_180:
        return d > 180 ? 360 - d : d;
    case VAD_90:
        if (d <= 90)
            return d;
        if (d <= 180)
            return 180 - d;
        if (d <= 270)
            return d - 180;
        return 360 - d;
    }
    return 0;
}

}  // namespace

int VT_LineSegmentEnhanced::CalcAngleBetweenLines(const VT_LineSegmentEnhanced& other, VT_Angle_Domain domain) const
{
    return FoldAngleDifference(other.CalcAngle(), CalcAngle(), domain);
}

// A plain segment carries no cached angle, so it is worked out anew on each call.
int VT_LineSegmentEnhanced::CalcAngleBetweenLines(const VT_LineSegment& other, VT_Angle_Domain domain) const
{
    const int otherAngle = AngleOf(other.endPoint.x - other.startPoint.x, other.endPoint.y - other.startPoint.y);
    return FoldAngleDifference(otherAngle, CalcAngle(), domain);
}

// True when the segment is steeper than 45 degrees; an exact diagonal counts as horizontal.
bool VT_LineSegmentEnhanced::GetLineDirectionStatus() const
{
    return std::abs(endPoint.x - startPoint.x) < std::abs(endPoint.y - startPoint.y);
}

// The first four directions follow the segment, the last four the image axes. For a segment
// running right, the right normal is (0, 1), downwards. A zero-length segment yields a zero vector
// for the first four but is still valid.
void VT_LineSegmentEnhanced::DirectionVector(VT_LS_Translating_Direction direction, float& vx, float& vy,
                                             bool& valid) const
{
    float ux = 0.0f, uy = 0.0f;
    const float length = GetRealLength();
    // A zero-length segment has no direction: it is not moved along one.
    if (length > 0) {
        ux = (endPoint.x - startPoint.x) / length;
        uy = (endPoint.y - startPoint.y) / length;
    }
    valid = true;
    switch (direction) {
    case LSTD_FORWARD: vx = ux; vy = uy; break;
    case LSTD_RIGHT_NORMAL: vx = -uy; vy = ux; break;
    case LSTD_BACKWARD: vx = -ux; vy = -uy; break;
    case LSTD_LEFT_NORMAL: vx = uy; vy = -ux; break;
    case LSTD_UP: vx = 0; vy = -1; break;
    case LSTD_DOWN: vx = 0; vy = 1; break;
    case LSTD_LEFT: vx = -1; vy = 0; break;
    case LSTD_RIGHT: vx = 1; vy = 0; break;
    default: vx = vy = 0; valid = false; break;
    }
}

// Measures from the end for forward, from the start for backward and from the middle for the
// normals. With (0, 0)-(10, 0) and distance 5 these give (15, 0), (-5, 0) and, to the right, (5,
// 5). Other directions give (0, 0), which cannot be told from a real result.
void VT_LineSegmentEnhanced::CalcTranslatedPoint(VT_LS_Translating_Direction direction, int distance,
                                                 VTPoint_<int>& out) const
{
    // Only the four directions relative to the segment give a point.
    float vx = 0, vy = 0;
    bool valid = false;
    if (direction >= LSTD_FORWARD && direction <= LSTD_LEFT_NORMAL)
        DirectionVector(direction, vx, vy, valid);
    if (!valid) {
        out = VTPoint_<int>(0, 0);
        return;
    }
    VTPoint_<int> base;
    switch (direction) {
    case LSTD_FORWARD: base = endPoint; break;
    case LSTD_BACKWARD: base = startPoint; break;
    default: base = CalcMiddlePointCoord(); break;
    }
    out = VTPoint_<int>(base.x + round(vx * distance), base.y + round(vy * distance));
}

// Taking origin by value matters: a segment's own startPoint may be passed, and it is overwritten
// before endPoint is computed.
void VT_LineSegmentEnhanced::SetOrigin(VTPoint_<int> origin)
{
    startPoint = VTPoint_<int>(startPoint.x - origin.x, startPoint.y - origin.y);
    endPoint = VTPoint_<int>(endPoint.x - origin.x, endPoint.y - origin.y);
    InitEnhanced(false, false, true);
}

void VT_LineSegmentEnhanced::TranslateToPoint(const VTPoint_<int>& p, VT_LS_Point_Alignment alignment)
{
    VTPoint_<int> anchor;
    switch (alignment) {
    case LSPA_START_POINT: anchor = startPoint; break;
    case LSPA_END_POINT: anchor = endPoint; break;
    case LSPA_MIDDLE_POINT: anchor = CalcMiddlePointCoord(); break;
    // An unknown alignment gives a zero offset, so the segment stays in place.
    default: anchor = p; break;
    }
    const int ox = p.x - anchor.x;
    const int oy = p.y - anchor.y;
    startPoint = VTPoint_<int>(startPoint.x + ox, startPoint.y + oy);
    endPoint = VTPoint_<int>(endPoint.x + ox, endPoint.y + oy);
    InitEnhanced(false, false, true);
}

// The offset is rounded once and added to both ends, so the shape is unchanged and the cached
// length and angle remain valid.
void VT_LineSegmentEnhanced::TranslateBasedOnDirection(VT_LS_Translating_Direction direction, int distance)
{
    float vx = 0, vy = 0;
    bool valid = false;
    DirectionVector(direction, vx, vy, valid);
    if (!valid)
        return;
    const int ox = round(vx * distance);
    const int oy = round(vy * distance);
    startPoint = VTPoint_<int>(startPoint.x + ox, startPoint.y + oy);
    endPoint = VTPoint_<int>(endPoint.x + ox, endPoint.y + oy);
    InitEnhanced(false, false, true);
}

// Offsets are cut towards zero, not rounded: distance 1 at 45 degrees gives 0.7 on both axes, so
// nothing moves and false is returned.
bool VT_LineSegmentEnhanced::TranslateBasedOnAngle(int angleDegrees, int distance)
{
    const double t = Radians(angleDegrees);
    const int ox = static_cast<int>(distance * std::cos(t));
    const int oy = static_cast<int>(distance * std::sin(t));
    if (ox == 0 && oy == 0)
        return false;
    startPoint = VTPoint_<int>(startPoint.x + ox, startPoint.y + oy);
    endPoint = VTPoint_<int>(endPoint.x + ox, endPoint.y + oy);
    InitEnhanced(false, false, true);
    return true;
}

namespace {

// A positive angle turns the x axis towards growing y, matching CalcAngle: (10, 0) turned by 90
// degrees about (0, 0) becomes (0, 10).
VTPoint_<int> RotatePoint(const VTPoint_<int>& p, const VTPoint_<int>& c, float co, float si)
{
    const float px = static_cast<float>(p.x - c.x);
    const float py = static_cast<float>(p.y - c.y);
    return VTPoint_<int>(c.x + round(co * px - si * py), c.y + round(si * px + co * py));
}

void RotationOf(int angleDegrees, float& co, float& si)
{
    const double t = static_cast<float>(angleDegrees) * kPi / 180;
    co = static_cast<float>(std::cos(t));
    si = static_cast<float>(std::sin(t));
}

}  // namespace

// Returns false for an unknown pivot and also when rounding puts both ends back in place, as with
// a 10-pixel horizontal segment turned by 1 degree about its start, whose end shifts by only 0.17.
bool VT_LineSegmentEnhanced::Rotate(VT_LS_Point_Alignment pivot, int angleDegrees)
{
    VTPoint_<int> centre;
    switch (pivot) {
    case LSPA_START_POINT: centre = startPoint; break;
    case LSPA_END_POINT: centre = endPoint; break;
    case LSPA_MIDDLE_POINT: centre = CalcMiddlePointCoord(); break;
    default: return false;
    }
    float co = 1, si = 0;
    RotationOf(angleDegrees, co, si);
    const VTPoint_<int> start = RotatePoint(startPoint, centre, co, si);
    const VTPoint_<int> end = RotatePoint(endPoint, centre, co, si);
    if (start == startPoint && end == endPoint)
        return false;
    startPoint = start;
    endPoint = end;
    // The cached length survives the rounding of the end points, while the angle is measured again
    // from them.
    InitEnhanced(false, true, true);
    return true;
}

void VT_LineSegmentEnhanced::Rotate(const VTPoint_<int>& center, int angleDegrees)
{
    float co = 1, si = 0;
    RotationOf(angleDegrees, co, si);
    startPoint = RotatePoint(startPoint, center, co, si);
    endPoint = RotatePoint(endPoint, center, co, si);
    InitEnhanced(false, true, true);
}

// Turns the segment by shifting ends along its normal, in opposite directions when neither is
// fixed. For (0, 0)-(10, 0), distance 3 and positive true the offset is (0, 3): with the start
// fixed the end goes to (10, -3), with the end fixed the start goes to (0, 3). The length grows a
// little.
void VT_LineSegmentEnhanced::RotateBasedOnDistance(int distance, bool positive, VT_LS_Point_Alignment fixedPoint)
{
    const float length = GetRealLength();
    if (length <= 0)
        return;  // no normal to move along
    const float s = positive ? 1.0f : -1.0f;
    const VTPoint_<int> offset(round((startPoint.y - endPoint.y) * s / length * distance),
                               round((endPoint.x - startPoint.x) * s / length * distance));
    if (fixedPoint == LSPA_START_POINT) {
        endPoint = VTPoint_<int>(endPoint.x - offset.x, endPoint.y - offset.y);
    } else if (fixedPoint == LSPA_END_POINT) {
        startPoint = VTPoint_<int>(startPoint.x + offset.x, startPoint.y + offset.y);
    } else {
        startPoint = VTPoint_<int>(startPoint.x + offset.x, startPoint.y + offset.y);
        endPoint = VTPoint_<int>(endPoint.x - offset.x, endPoint.y - offset.y);
    }
    Init();
}

// Moves the chosen end outwards, or each end by half for the middle; a negative amount shrinks. In
// other modes than LSLTM_PIXELS amount is a fraction of the length. Stretching (0, 0)-(10, 0) by 4
// pixels gives 0.4, so the end becomes (14, 0), or both ends (-2, 0) and (12, 0).
void VT_LineSegmentEnhanced::StretchLength(VT_LS_Point_Alignment side, float amount, VT_LS_Length_Transform_Mode mode)
{
    const float length = GetRealLength();
    if (mode == LSLTM_PIXELS) {
        if (length <= 0)
            return;  // a point has no direction to grow in
        amount /= length;
    }
    float startFactor = 0, endFactor = 0;
    switch (side) {
    case LSPA_START_POINT: startFactor = 1.0f; break;
    case LSPA_END_POINT: endFactor = 1.0f; break;
    case LSPA_MIDDLE_POINT: startFactor = endFactor = 0.5f; break;
    default: break;
    }
    // Both new ends are computed from these copies; otherwise the end would be stretched by the
    // already moved start.
    const VTPoint_<int> s = startPoint;
    const VTPoint_<int> e = endPoint;
    startPoint = VTPoint_<int>(s.x + round((s.x - e.x) * amount * startFactor), s.y + round((s.y - e.y) * amount * startFactor));
    endPoint = VTPoint_<int>(e.x + round((e.x - s.x) * amount * endFactor), e.y + round((e.y - s.y) * amount * endFactor));
    InitEnhanced(true, false, false);
}

}  // namespace veltrosan
