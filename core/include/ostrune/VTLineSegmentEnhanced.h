#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "ostrune/MathUtils.h"
#include "ostrune/VTLineSegment.h"

namespace veltrosan {

enum VT_LS_Point_Alignment : int {
    LSPA_START_POINT = 0,
    LSPA_END_POINT = 1,
    LSPA_MIDDLE_POINT = 2,
};

// (ux, uy) is the unit vector from start to end. With y growing downward the
// right normal points to the side CalcPointPositionStatus reports as 1.
enum VT_LS_Translating_Direction : int {
    LSTD_FORWARD = 0,       // (ux, uy)
    LSTD_RIGHT_NORMAL = 1,  // (-uy, ux)
    LSTD_BACKWARD = 2,      // (-ux, -uy)
    LSTD_LEFT_NORMAL = 3,   // (uy, -ux)
    LSTD_UP = 4,
    LSTD_DOWN = 5,
    LSTD_LEFT = 6,
    LSTD_RIGHT = 7,
};

enum VT_LS_Length_Transform_Mode : int {
    LSLTM_PIXELS = 0,
    LSLTM_RATIO = 1,
};

enum VT_Coordinates_Axis : int {
    VCA_X_AXIS = 0,
    VCA_Y_AXIS = 1,
};

enum VT_Angle_Domain : int {
    VAD_90 = 90,
    VAD_180 = 180,
    VAD_360 = 360,
};

enum VT_Pixelate_Mode : int {
    VPM_SAMPLED_LINE = 0,    // every n-th pixel of the Bresenham line
    VPM_CONNECTED_LINE = 1,  // 4-connected chain
};

enum VT_LS_Line_Direction_Status : int {
    LSLDS_FLAT = 0,
    LSLDS_STEEP = 1,
};

enum VT_LS_Intersection_Status : int {
    LSIS_ON_THIS_ONLY = 0,
    LSIS_ON_OTHER_ONLY = 1,
    LSIS_ON_BOTH = 2,
    LSIS_ON_NEITHER = 3,
    LSIS_PARALLEL = 4,
    LSIS_SAME_LINE = 5,
};

// Line segment that caches what it derives from its end points (length,
// angle, normalised line equation, intercepts, middle, pixel length). Queries
// fill the caches, so one segment is used by one thread at a time.
class VT_API VT_LineSegmentEnhanced : public VT_LineSegment {
public:
    static constexpr int kUnsetInt = 2147483647;
    static constexpr float kUnsetFloat = 3.4028235e38f;
    // Intersections farther out than this cannot be rounded into an int.
    static constexpr double kIntersectionLimit = 2147483000.0;

    // No points and no caches: SetVertices comes before any other use.
    VT_LineSegmentEnhanced() = default;
    VT_LineSegmentEnhanced(const VTPoint_<int>& start, const VTPoint_<int>& end);
    explicit VT_LineSegmentEnhanced(const VT_LineSegment& segment);
    // end = start + length along angleDegrees; the angle is cached unreduced.
    VT_LineSegmentEnhanced(const VTPoint_<int>& start, int angleDegrees, int length);
    VT_LineSegmentEnhanced(const VT_LineSegmentEnhanced&) = default;
    VT_LineSegmentEnhanced& operator=(const VT_LineSegmentEnhanced&) = default;
    ~VT_LineSegmentEnhanced() override = default;

    void Init() override { InitEnhanced(true, true, true); }
    void InitEnhanced(bool resetLength, bool resetAngle, bool resetEquation);
    void SwapVertices() override;

    float GetRealLength() const;
    int GetPixelLength() const;
    const VTPoint_<int>& CalcMiddlePointCoord() const;
    // Direction from start to end in whole degrees, 0 to 359.
    int CalcAngle() const;
    // CalcAngle of a segment from one point to another, without making one.
    static int DirectionAngle(const VTPoint_<int>& from, const VTPoint_<int>& to);
    // a*x + b*y + c = 0 with b = 1, or a = 1 for vertical lines.
    void CalcEquation() const;
    float GetA() const { CalcEquation(); return m_a; }
    float GetB() const { CalcEquation(); return m_b; }
    float GetC() const { CalcEquation(); return m_c; }
    float GetNorm() const { CalcEquation(); return m_norm; }
    float CalcX(int y) const;
    float CalcY(int x) const;
    float CalcX(int y, bool& ok) const;
    float CalcY(int x, bool& ok) const;
    float CalcDistanceToPoint(const VTPoint_<int>& p) const;
    // 0 on the line (|v| < 1), else the sign of a*x + b*y + c.
    int CalcPointStatusOnLineEquation(const VTPoint_<int>& p) const;
    // 0 within tolerance of the line, 1 on the right of start->end, 3 on the left.
    int CalcPointPositionStatus(const VTPoint_<int>& p, int tolerance) const;
    void GetLineEquation(float& intercept, int& angleMod180, VT_Coordinates_Axis axis) const;
    // 0 parallel, 1 perpendicular (each within tolerance degrees), -1 otherwise.
    int CalcPositionStatusOfInputLine(const VT_LineSegmentEnhanced& other, int tolerance) const;
    int CalcAngleBetweenLines(const VT_LineSegmentEnhanced& other, VT_Angle_Domain domain) const;
    int CalcAngleBetweenLines(const VT_LineSegment& other, VT_Angle_Domain domain) const;
    // True for a steep segment (|dx| < |dy|).
    bool GetLineDirectionStatus() const;
    void CalcTranslatedPoint(VT_LS_Translating_Direction direction, int distance, VTPoint_<int>& out) const;

    void SetOrigin(VTPoint_<int> origin);
    void TranslateToPoint(const VTPoint_<int>& p, VT_LS_Point_Alignment alignment);
    void TranslateBasedOnDirection(VT_LS_Translating_Direction direction, int distance);
    bool TranslateBasedOnAngle(int angleDegrees, int distance);
    bool Rotate(VT_LS_Point_Alignment pivot, int angleDegrees);
    void Rotate(const VTPoint_<int>& center, int angleDegrees);
    void RotateBasedOnDistance(int distance, bool positive, VT_LS_Point_Alignment fixedPoint);
    void StretchLength(VT_LS_Point_Alignment side, float amount, VT_LS_Length_Transform_Mode mode);
    // Appends the segment's pixels to out (not cleared); maxCount -1 is no limit.
    void Pixelate(std::vector<VTPoint_<int>>& out, VT_Pixelate_Mode mode, int step, int maxCount) const;
    // How many pixels Pixelate appends in VPM_SAMPLED_LINE mode without a
    // limit, found without walking the line. They run from the start point
    // to the end point.
    int SampledPixelCount(int step) const;
    // out holds just what Pixelate appends in VPM_SAMPLED_LINE mode without a
    // limit, written over its points: a list relaid with lines of one length
    // is not filled with zeros first.
    void PixelateOver(std::vector<VTPoint_<int>>& out, int step) const;

    // Pulls the ends onto the image along the line, or clamps them when that
    // fails or loses most of the segment.
    void MakeLineInBounds(int width, int height);
    void CalcPointFromRelativeCoord(float t, VTPoint_<int>& out) const;
    float CalcRelativeCoordFromPoint(const VTPoint_<int>& p) const;
    void CalcProjectionPtOfLine(const VTPoint_<int>& p, VTPoint_<int>& out) const;
    int CalcVectorCrossProductOfTwoLines(const VT_LineSegment& other) const;

    // Intersection of the two infinite lines from the end points. False for
    // parallel lines; with both bounds given (not -1), true only when the
    // point lies within the bounds widened by margin on each side.
    template <typename T>
    bool CalcIntersectionOfTwoLines(const VT_LineSegment& other, VTPoint_<T>& out, int width, int height,
                                    float margin) const;
    // Intersection from the line equations with where it lies on the segments.
    template <typename T>
    VT_LS_Intersection_Status CalcIntersectionOfTwoLinesEnhanced(const VT_LineSegmentEnhanced& other,
                                                                 VTPoint_<T>& out) const;

private:
    template <typename T>
    static T ToCoordinate(double v)
    {
        if (std::is_integral<T>::value)
            return static_cast<T>(MathUtils::round(static_cast<float>(v)));
        return static_cast<T>(v);
    }
    // Whether a point lies on the segment, judged on its major axis.
    bool CoversOnMajorAxis(double px, double py) const;
    void DirectionVector(VT_LS_Translating_Direction direction, float& vx, float& vy, bool& valid) const;

    mutable VTPoint_<int> m_middle{kUnsetInt, 0};
    mutable float m_length = -1.0f;
    mutable int m_pixelLength = 0;
    mutable int m_angle = kUnsetInt;
    mutable float m_a = 0.0f;
    mutable float m_b = kUnsetFloat;
    mutable float m_c = 0.0f;
    mutable float m_xIntercept = kUnsetFloat;
    mutable float m_yIntercept = kUnsetFloat;
    mutable float m_norm = kUnsetFloat;
};

template <typename T>
bool VT_LineSegmentEnhanced::CalcIntersectionOfTwoLines(const VT_LineSegment& other, VTPoint_<T>& out, int width,
                                                        int height, float margin) const
{
    const int64_t x1 = startPoint.x, y1 = startPoint.y, x2 = endPoint.x, y2 = endPoint.y;
    const int64_t x3 = other.startPoint.x, y3 = other.startPoint.y, x4 = other.endPoint.x, y4 = other.endPoint.y;
    const int64_t d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0)
        return false;
    const int64_t l1 = x1 * y2 - y1 * x2;
    const int64_t l2 = x3 * y4 - y3 * x4;
    const double px = static_cast<double>(l1 * (x3 - x4) - (x1 - x2) * l2) / static_cast<double>(d);
    const double py = static_cast<double>(l1 * (y3 - y4) - (y1 - y2) * l2) / static_cast<double>(d);
    if (std::fabs(px) > kIntersectionLimit || std::fabs(py) > kIntersectionLimit)
        return false;
    out.x = ToCoordinate<T>(px);
    out.y = ToCoordinate<T>(py);
    if (width == -1 || height == -1)
        return true;
    return -width * margin <= out.x && out.x < width * (1 + margin) && -height * margin <= out.y &&
           out.y < height * (1 + margin);
}

template <typename T>
VT_LS_Intersection_Status VT_LineSegmentEnhanced::CalcIntersectionOfTwoLinesEnhanced(
    const VT_LineSegmentEnhanced& other, VTPoint_<T>& out) const
{
    CalcEquation();
    other.CalcEquation();
    const double g = static_cast<double>(m_a) * other.m_b - static_cast<double>(other.m_a) * m_b;
    double px = 0.0, py = 0.0;
    bool parallel = std::fabs(g) < 0.01;
    if (!parallel) {
        px = (static_cast<double>(m_b) * other.m_c - static_cast<double>(other.m_b) * m_c) / g;
        py = (static_cast<double>(other.m_a) * m_c - static_cast<double>(m_a) * other.m_c) / g;
        parallel = !(std::fabs(px) <= kIntersectionLimit && std::fabs(py) <= kIntersectionLimit);
    }
    if (parallel)
        return std::fabs(static_cast<double>(m_c) - other.m_c) < 0.1 ? LSIS_SAME_LINE : LSIS_PARALLEL;
    out.x = ToCoordinate<T>(px);
    out.y = ToCoordinate<T>(py);
    const bool onThis = CoversOnMajorAxis(static_cast<double>(out.x), static_cast<double>(out.y));
    const bool onOther = other.CoversOnMajorAxis(static_cast<double>(out.x), static_cast<double>(out.y));
    if (onThis && onOther)
        return LSIS_ON_BOTH;
    if (onThis)
        return LSIS_ON_THIS_ONLY;
    if (onOther)
        return LSIS_ON_OTHER_ONLY;
    return LSIS_ON_NEITHER;
}

}  // namespace veltrosan
