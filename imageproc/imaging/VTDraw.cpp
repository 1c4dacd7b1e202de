/*
 * Draws lines, shapes, contours and text straight into a VTMatrix through OpenCV. Instance methods
 * draw in the object's own colour; the helpers that take a colour, or fix it to green, set up a
 * short-lived VTDraw and call those methods, so no caller's settings leak into them. Rotated
 * rectangles and polygons come down to DrawLine, while single points and label maps end in
 * DrawContours. A null image draws nothing.
 */
#include "falvex/VTDraw.h"

#include <climits>
#include <cmath>
#include <string>

#include <opencv2/imgproc.hpp>

#include "VTOpenCvGuard.h"

namespace veltrosan {

namespace {

std::vector<cv::Point> ToCv(const std::vector<VTPoint_<int>>& points)
{
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

// The system's colour images are blue first.
cv::Scalar BlueFirst(const VTScalar& colour)
{
    // VTScalar holds red first, so the outer values are swapped: pure red (255, 0, 0) becomes (0,
    // 0, 255).
    return cv::Scalar(colour.v2, colour.v1, colour.v0, 0);
}

}  // namespace

// White, one pixel thick, 8-connected, and a shift of 0, meaning coordinates carry no fractional
// bits.
VTDraw::VTDraw() : m_color{255, 255, 255, 0}, m_thickness(1), m_lineType(8), m_shift(0) {}

void VTDraw::SetColor(int red, int green, int blue)
{
    m_color = VTScalar{red, green, blue, 0};
}

void VTDraw::DrawLine(VTMatrix* image, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    // Both ends must pass isValidPoint: a line with one rejected end is dropped whole, not
    // clipped.
    if (!image || !image->isValidPoint(a.x, a.y) || !image->isValidPoint(b.x, b.y))
        return;
    RunOpenCvGuarded("DrawLine", [&] {
        cv::line(image->GetMat(), cv::Point(a.x, a.y), cv::Point(b.x, b.y), BlueFirst(m_color), m_thickness, m_lineType,
                 m_shift);
    });
}

void VTDraw::DrawRect(VTMatrix* image, const VTRect_<int>& rect)
{
    if (!image)
        return;
    RunOpenCvGuarded("DrawRect", [&] {
        cv::rectangle(image->GetMat(), cv::Rect(rect.x, rect.y, rect.width, rect.height), BlueFirst(m_color),
                      m_thickness, m_lineType, m_shift);
    });
}

void VTDraw::DrawCircle(VTMatrix* image, VTPoint_<int> centre, int radius)
{
    if (!image)
        return;
    RunOpenCvGuarded("DrawCircle", [&] {
        cv::circle(image->GetMat(), cv::Point(centre.x, centre.y), radius, BlueFirst(m_color), m_thickness, m_lineType,
                   m_shift);
    });
}

void VTDraw::DrawPolylines(VTMatrix* image, const std::vector<std::vector<VTPoint_<int>>>& polylines)
{
    if (!image)
        return;
    std::vector<std::vector<cv::Point>> lines;
    for (const auto& line : polylines)
        lines.push_back(ToCv(line));
    RunOpenCvGuarded("DrawPolylines", [&] {
        // The true argument closes each polyline by joining its last point to its first.
        cv::polylines(image->GetMat(), lines, true, BlueFirst(m_color), m_thickness, m_lineType, m_shift);
    });
}

void VTDraw::DrawContours(VTMatrix* image, const std::vector<VTPoint_<int>>& contour)
{
    if (!image)
        return;
    const std::vector<std::vector<cv::Point>> contours{ToCv(contour)};
    RunOpenCvGuarded("DrawContours", [&] {
        // The -1 selects all contours. INT_MAX sets no depth limit and has no effect here, since
        // no hierarchy is passed. A negative m_thickness fills the contour instead of outlining
        // it.
        cv::drawContours(image->GetMat(), contours, -1, BlueFirst(m_color), m_thickness, m_lineType, cv::noArray(),
                         INT_MAX, cv::Point(0, 0));
    });
}

void VTDraw::DrawRotatedRect(VTMatrix* image, const VTRotatedRect& r)
{
    if (!image)
        return;
    const double radians = r.angle * 3.141592653 / 180.0;
    const float a = static_cast<float>(std::sin(radians)) * 0.5f;
    const float b = static_cast<float>(std::cos(radians)) * 0.5f;
    VTPoint_<float> p[4];
    // Two corners are computed and the other two mirrored through the centre. With centre (50,
    // 50), width 20, height 10 and angle 0, a is 0 and b is 0.5, giving (40, 55), (40, 45), (60,
    // 45) and (60, 55), which is perimeter order.
    p[0] = VTPoint_<float>(r.centerX - a * r.height - b * r.width, r.centerY + b * r.height - a * r.width);
    p[1] = VTPoint_<float>(r.centerX + a * r.height - b * r.width, r.centerY - b * r.height - a * r.width);
    p[2] = VTPoint_<float>(2 * r.centerX - p[0].x, 2 * r.centerY - p[0].y);
    p[3] = VTPoint_<float>(2 * r.centerX - p[1].x, 2 * r.centerY - p[1].y);
    // DrawLine checks each edge by itself, so an edge with a rejected corner is missing while the
    // others are still drawn.
    for (int i = 0; i < 4; ++i)
        DrawLine(image, VTPoint_<int>(p[i]), VTPoint_<int>(p[(i + 1) % 4]));
}

void VTDraw::DrawTextStr(VTMatrix* image, std::string& text, VTPoint_<int>& origin, double scale)
{
    if (!image)
        return;
    RunOpenCvGuarded("DrawTextStr", [&] {
        // The origin is the bottom-left corner of the text. Thickness 1 and line type 8 are fixed
        // here, whatever the object holds.
        cv::putText(image->GetMat(), text, cv::Point(origin.x, origin.y), cv::FONT_HERSHEY_SCRIPT_SIMPLEX, scale,
                    BlueFirst(m_color), 1, 8, false);
    });
}

void VTDraw::DrawStrLine(VTMatrix* image, const VTPoint_<int>& a, const VTPoint_<int>& b, int red, int green,
                         int blue)
{
    VTDraw draw;
    draw.SetColor(red, green, blue);
    draw.DrawLine(image, a, b);
}

void VTDraw::DrawStrLine(VTMatrix* image, int* a, int* b, int red, int green, int blue)
{
    if (!a || !b)
        return;
    DrawStrLine(image, VTPoint_<int>(a[0], a[1]), VTPoint_<int>(b[0], b[1]), red, green, blue);
}

void VTDraw::DrawPolygon(VTMatrix* image, const VTPoint_<int>* points, int n, int red, int green, int blue,
                         bool numbered)
{
    if (!image || !points || n <= 0)
        return;
    // The modulo closes the outline: for n = 4 the edges are 0-1, 1-2, 2-3 and 3-0.
    for (int i = 0; i < n; ++i)
        DrawStrLine(image, points[i], points[(i + 1) % n], red, green, blue);
    if (numbered)
        for (int i = 0; i < n; ++i)
            DrawTextStr(image, i, points[i], 0.5f, 0, 255, 0);
}

void VTDraw::DrawTextStr(VTMatrix* image, int number, VTPoint_<int> origin, float scale, int red, int green,
                         int blue)
{
    VTDraw draw;
    draw.SetColor(red, green, blue);
    // The text needs a named variable because the string overload takes a non-const reference.
    std::string text = std::to_string(number);
    draw.DrawTextStr(image, text, origin, scale);
}

void VTDraw::DrawTextStr(VTMatrix* image, char* text, VTPoint_<int>& origin)
{
    if (!text)
        return;
    VTDraw draw;
    draw.SetColor(0, 255, 0);
    std::string s(text);
    draw.DrawTextStr(image, s, origin, 0.5);
}

void VTDraw::DrawRangeRect(VTMatrix* image, const VTRect_<int>& rect, int thickness)
{
    VTDraw draw;
    draw.SetColor(0, 255, 0);
    draw.m_thickness = thickness;
    draw.DrawRect(image, rect);
}

void VTDraw::DrawPoint(VTMatrix* image, const VTPoint_<int>& p, int thickness, int red, int green, int blue)
{
    VTDraw draw;
    draw.SetColor(red, green, blue);
    draw.m_thickness = thickness;
    // A contour of one point comes out as a dot whose size follows the thickness.
    draw.DrawContours(image, std::vector<VTPoint_<int>>{p});
}

void VTDraw::DrawContour(VTMatrix* image, const std::vector<VTPoint_<int>>& contour)
{
    if (contour.empty())
        return;
    VTDraw draw;
    draw.SetColor(0, 255, 0);
    draw.m_thickness = 2;
    draw.DrawContours(image, contour);
}

void VTDraw::DrawConnectedLabelMat(VTMatrix* image, VTMatrix* labels)
{
    if (!image || !labels || labels->type() != CV_16UC1)
        return;
    const cv::Mat& l = labels->GetMat();
    // Any nonzero label is painted the same green, so neighbouring labels are not told apart. Each
    // such pixel costs a full DrawPoint call.
    for (int y = 0; y < l.rows; ++y) {
        const unsigned short* row = l.ptr<unsigned short>(y);
        for (int x = 0; x < l.cols; ++x)
            if (row[x] != 0)
                DrawPoint(image, VTPoint_<int>(x, y), 1, 0, 255, 0);
    }
}

}  // namespace veltrosan
