/*
 * Turns the zone of a linear code in a photo into an upright, level image of its bars. The
 * segment-based entry point first lets perspectiveT2 rectify in two stages: lines through the
 * bars' top and bottom ends fix the first warp, and the tilt of the outer bars fixes the second.
 * If that fails, fallbackBand cuts a plain band instead. The area-only entry point works from the
 * zone's corners. KJQ_CodeArea carries state through the work: its angle is changed for a while
 * and restored, and its reference point moves into the coordinates of the returned image.
 */
#include "sampling/OneD_StandardLization.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "decode/BarcodeImageProcess.h"
#include "falvex/VTFitLine.h"
#include "falvex/VTRotatedRect.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Caps the pixels of a warp's output, since a nearly degenerate transform can map a small image
// onto a huge box.
constexpr double kMaxWarpArea = 50000000.0;
// Zones below this many square pixels are worked at twice their size,
// above the second at half.
constexpr double kSmallZone = 120000.0;
constexpr double kLargeZone = 480000.0;
// Bands are stretched to at least this many rows for the edge search.
constexpr int kMinBandRows = 60;

VTPoint_<float> ToFloat(const VTPoint_<int>& p)
{
    return VTPoint_<float>(static_cast<float>(p.x), static_cast<float>(p.y));
}

VTPoint_<int> Truncated(const VTPoint_<float>& p)
{
    return VTPoint_<int>(static_cast<int>(p.x), static_cast<int>(p.y));
}

cv::Matx33d Scaling(double f)
{
    return cv::Matx33d(f, 0, 0, 0, f, 0, 0, 0, 1);
}

// Warps src through m onto the bounding box of its mapped corners; m gains
// the shift onto that box. False above the area limit.
bool WarpOntoBox(const VTMatrix* src, cv::Matx33d& m, int interpolation, VTMatrix* out)
{
    const double w = src->cols();
    const double h = src->rows();
    const cv::Vec3d corners[4] = {{0, 0, 1}, {w, 0, 1}, {0, h, 1}, {w, h, 1}};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = m * corners[i];
        // A corner with zero weight maps to infinity and has no bounding box.
        if (p[2] == 0.0)
            return false;
        const double x = p[0] / p[2];
        const double y = p[1] / p[2];
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    const double bw = maxX - minX;
    const double bh = maxY - minY;
    // Tested before the casts to int below, which are undefined for values that are not finite.
    if (!std::isfinite(bw) || !std::isfinite(bh) || bw * bh > kMaxWarpArea)
        return false;
    // The shift moves the box's corner to (0, 0). The caller's matrix receives it, so points
    // mapped through m afterwards land on pixels of out.
    m = cv::Matx33d(1, 0, -minX, 0, 1, -minY, 0, 0, 1) * m;
    VTMatrix step;
    step.SetMat(cv::Mat(m));
    VTTransform::VTWarpPerspective(src, out, &step, static_cast<int>(std::floor(bw + 0.5)),
                                   static_cast<int>(std::floor(bh + 0.5)), interpolation, 0);
    return !out->empty();
}

// y of a*x + b*y + c = 0 at x.
double LineY(const double* line, double x)
{
    // line[1] must not be zero; perspectiveT2 rejects upright lines before it calls this.
    return -(line[0] * x + line[2]) / line[1];
}

}  // namespace

// Gives segments a common direction by folding the angle into 0 to 179, swapping the ends when it
// was 180 or more: 275 is swapped and becomes 95.
void OneD_StandardLization::OrientSegment(VT_LineSegmentEnhanced& s)
{
    int a = s.CalcAngle() % 360;
    if (a < 0)
        a += 360;
    if (a >= 180) {
        s.SwapVertices();
        a -= 180;
    }
    // Near level, the fold alone would give 1 and 179 degrees opposite directions. Within 10
    // degrees of level the start is therefore put at the larger x.
    const int level = a > 90 ? 180 - a : a;
    if (level < 10 && s.startPoint.x < s.endPoint.x)
        s.SwapVertices();
}

// Leaves out without an image when the input is empty, scale is below 1 or the fallback crop
// fails, so callers must test it. The segments named by area.blockIds are reoriented in place.
void standardlizedImageByLines(VTRef<VTMatrix>& out, const VTMatrix* image,
                               std::vector<VT_LineSegmentEnhanced>& segments, KJQ_CodeArea& area, int scale,
                               double& outScale)
{
    OneD_StandardLization standardizer;
    out = standardizer.standardlizedImage(image, segments, area, scale, outScale);
}

void standardlizedImageByArea(VTRef<VTMatrix>& out, const VTMatrix* image, KJQ_CodeArea& area, int scale,
                              double& outScale)
{
    OneD_StandardLization standardizer;
    out = standardizer.standardlizedImage(image, area, scale, outScale);
}

// Always returns a matrix object, but an empty one if the crop fails. The reference point becomes
// the centre of the result, and outScale is always 1 here.
VTRef<VTMatrix> OneD_StandardLization::standardlizedImage(const VTMatrix* image, KJQ_CodeArea& area, int scale,
                                                          double& outScale)
{
    outScale = 1.0;
    VTRef<VTMatrix> result = MakeRef<VTMatrix>();
    VTMatrix crop;
    VTPoint_<int> corners[4];
    CropBarcodeArea(image, area, scale, &crop, corners);
    if (crop.empty())
        return result;
    VTPoint_<float> points[4];
    VTPoint_<float> outPoints[4];
    for (int i = 0; i < 4; ++i)
        points[i] = ToFloat(corners[i]);
    PerspectiveBasedOnPts(&crop, area.angle, scale, BarcodeFormatContainer(LBF_PDF417), points, result.get(),
                          outPoints, nullptr);
    area.oneDReferencePoint = VTPoint_<int>(result->cols() / 2, result->rows() / 2);
    return result;
}

VTRef<VTMatrix> OneD_StandardLization::standardlizedImage(const VTMatrix* image,
                                                          std::vector<VT_LineSegmentEnhanced>& segments,
                                                          KJQ_CodeArea& area, int scale, double& outScale)
{
    if (!image || image->empty() || scale < 1)
        return VTRef<VTMatrix>();
    // Indices outside the list are skipped; the others are oriented before perspectiveT2 reads the
    // segments.
    for (int index : area.blockIds)
        if (index >= 0 && index < static_cast<int>(segments.size()))
            OrientSegment(segments[static_cast<std::size_t>(index)]);
    outScale = 1.0;
    VTRef<VTMatrix> out = MakeRef<VTMatrix>();
    if (perspectiveT2(image, out.get(), segments, area, scale, outScale))
        return out;
    // The failed attempt may have left 0.5 or 2 here, while the fallback never resizes its crop.
    outScale = 1.0;
    return fallbackBand(image, area, scale);
}

VTRef<VTMatrix> OneD_StandardLization::fallbackBand(const VTMatrix* image, KJQ_CodeArea& area, int scale)
{
    VTMatrix crop;
    const Bounds<int> box = BoundsOf(area.GetVertices());
    if (!BarcodeImageProcess::CropBarcodeRegion(image, area, scale, &crop, -1, 0, nullptr, nullptr, 1, false) ||
        crop.empty())
        return VTRef<VTMatrix>();
    // The reference point moves from zone coordinates to pixels relative to the zone's box, so it
    // must still be in zone coordinates on entry.
    area.oneDReferencePoint = VTPoint_<int>((area.oneDReferencePoint.x - box.minX) * scale,
                                            (area.oneDReferencePoint.y - box.minY) * scale);
    const VTRotatedRect rect(area.GetVertices(), area.angle);
    // The band is a third of the zone's height and ends at the crop's middle: a zone and crop 90
    // high at scale 1 give rows 15 to 44.
    const int third = static_cast<int>(scale * rect.height) / 3;
    const int y = std::max(0, crop.rows() / 2 - third);
    const int rows = std::min(third, crop.rows() - y);
    // A zone less than three pixels high has no third to cut, so the whole crop is returned.
    if (rows < 1)
        return MakeRef<VTMatrix>(crop);
    return MakeRef<VTMatrix>(VTMatrix(crop, VTRect_<int>(0, y, crop.cols(), rows), true));
}

// Maps the left segment onto x = 0 and the right one onto x = v, both from y = 0 to m. The height
// comes from the left segment alone and the width from the distance between the midpoints: sides
// from (10, 5) to (10, 65) and from (210, 5) to (210, 65) give m = 60 and v = 200.
cv::Matx33d OneD_StandardLization::getMatrix(const VT_LineSegmentEnhanced& left, const VT_LineSegmentEnhanced& right)
{
    auto ordered = [](const VT_LineSegmentEnhanced& s, VTPoint_<float>& a, VTPoint_<float>& b) {
        a = ToFloat(s.startPoint);
        b = ToFloat(s.endPoint);
        // The end with the smaller x + y comes first, whichever way a segment was drawn, so both
        // sides run the same way and the mapping does not twist.
        if (a.x + a.y > b.x + b.y)
            std::swap(a, b);
    };
    VTPoint_<float> q0, q1, q2, q3;
    ordered(left, q0, q1);
    ordered(right, q2, q3);
    const float m = static_cast<float>(static_cast<int>(q0.DistanceTo(q1)));
    const VTPoint_<float> mid1((q0.x + q1.x) / 2, (q0.y + q1.y) / 2);
    const VTPoint_<float> mid2((q2.x + q3.x) / 2, (q2.y + q3.y) / 2);
    const float v = static_cast<float>(static_cast<int>(mid1.DistanceTo(mid2)));
    VTRef<VTMatrix> t = VTTransform::GetPerspectiveTransform({q0, q1, q2, q3}, {{0, 0}, {0, m}, {v, 0}, {v, m}});
    // Without a usable transform the identity is returned, so callers cannot tell this case apart.
    if (!t || t->rows() != 3)
        return cv::Matx33d::eye();
    return ToMatx(*t);
}

VTRef<VTMatrix> OneD_StandardLization::crop(const VTMatrix* image, const VT_LineSegmentEnhanced& left,
                                             const VT_LineSegmentEnhanced& right)
{
    if (!image || image->empty())
        return VTRef<VTMatrix>();
    const cv::Matx33d m = getMatrix(left, right);
    const VTPoint_<float> far = Map(m, ToFloat(right.CalcMiddlePointCoord()));
    // The right segment's midpoint lands on the right border of the rectangle, which gives the
    // width.
    const int w = static_cast<int>(far.x) + 1;
    const int h = static_cast<int>(left.GetRealLength()) + 1;
    if (w < 2 || h < 2 || static_cast<double>(w) * h > kMaxWarpArea)
        return VTRef<VTMatrix>();
    cv::Mat out;
    cv::warpPerspective(image->GetMat(), out, cv::Mat(m), cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    VTRef<VTMatrix> result = MakeRef<VTMatrix>();
    result->SetMat(out);
    return result;
}

// Returns false whenever a step finds too little to work with, with area.angle restored so that
// the caller can fall back. On success outScale tells how many crop pixels one working pixel
// spans: 0.5, 1 or 2.
bool OneD_StandardLization::perspectiveT2(const VTMatrix* image, VTMatrix* out,
                                          std::vector<VT_LineSegmentEnhanced>& segments, KJQ_CodeArea& area,
                                          int scale, double& outScale)
{
    if (area.blockIds.empty())
        return false;
    const int last = area.blockIds.back();
    if (last < 0 || last >= static_cast<int>(segments.size()))
        return false;
    // The last listed segment sets the bar length against which the others are judged.
    const float reference = segments[static_cast<std::size_t>(last)].GetRealLength();

    // 1. The zone's box grown by a tenth, cropped.
    const Bounds<int> box = BoundsOf(area.GetVertices());
    const double bw = box.maxX - box.minX;
    const double bh = box.maxY - box.minY;
    // About a twentieth is added on each side: minX 53 and width 210 at scale 1 give a crop from
    // 42 that is 231 wide.
    const int X = std::max(0, static_cast<int>((box.minX - bw / 19.999999999999982) * scale));
    const int Y = std::max(0, static_cast<int>((box.minY - bh / 19.999999999999982) * scale));
    int cw = static_cast<int>(bw * 1.1 * scale);
    int ch = static_cast<int>(bh * 1.1 * scale);
    if (X + cw >= image->cols())
        cw = image->cols() - X - 1;
    if (Y + ch >= image->rows())
        ch = image->rows() - Y - 1;
    if (cw < 1 || ch < 1)
        return false;
    // A view: the turn, scaling and warps below only read it.
    const VTMatrix crop(*image, VTRect_<int>(X, Y, cw, ch), false);
    // Nearest neighbour keeps a binary image at its two values through the resizing and the first
    // warp.
    const int interpolation = image->IsBinaryImage() ? cv::INTER_NEAREST : cv::INTER_LINEAR;

    // 2. Turned level; an angle beyond 90 is worked as its opposite.
    const int angleIn = area.angle;
    auto fail = [&] {
        area.angle = angleIn;
        return false;
    };
    cv::Matx33d rotation = cv::Matx33d::eye();
    VTMatrix work;
    if (area.angle != 0 && area.angle != 180 && area.angle != -180) {
        if (area.angle > 90)
            area.angle -= 180;
        // The matrix is kept because end points and the reference point must later follow the same
        // turn as the pixels.
        rotation = RotateImage(&crop, area.angle, &work);
        if (work.empty())
            return fail();
    } else {
        work = crop;
    }

    // 3. Worked at a size where bars are neither too thin nor too many.
    const double s = scale * bw * bh * scale;
    // A zone of 300 x 100 at scale 1 covers 30000 pixels, so outScale becomes 0.5 and the working
    // image is doubled.
    if (s < kSmallZone)
        outScale = 0.5;
    else if (s > kLargeZone)
        outScale = 2.0;
    if (outScale != 1.0)
        VTTransform::Scale(&work, &work, 1.0 / outScale, 1.0 / outScale, interpolation);
    if (work.empty())
        return fail();
    const int W = work.cols();
    const int H = work.rows();

    // 4. The bars' top and bottom end points, grouped along each edge.
    BarEndPoints ends = GetNicePoints2(image, segments, area, reference);
    // The points are still in zone coordinates here; PointsRoSort2 moves them to the crop.
    if (ends.starts.size() < 10 || ends.ends.size() < 10)
        return fail();
    const VTPoint_<int> origin(X, Y);
    PointVec top;
    PointVec bottom;
    PointsRoSort2(ends.starts, ends.shortStarts, origin, rotation, scale, reference, top);
    PointsRoSort2(ends.ends, ends.shortEnds, origin, rotation, scale, reference, bottom);
    if (top.best < 0 || bottom.best < 0 || top.groups[top.best].size() < 4 ||
        bottom.groups[bottom.best].size() < 4)
        return fail();
    const std::vector<VTPoint_<int>>& topGroup = top.groups[static_cast<std::size_t>(top.best)];
    const std::vector<VTPoint_<int>>& bottomGroup = bottom.groups[static_cast<std::size_t>(bottom.best)];

    // 5. One line through each group, in working-image coordinates.
    double lines[2][3];
    const std::vector<VTPoint_<int>>* groups[2] = {&topGroup, &bottomGroup};
    for (int k = 0; k < 2; ++k) {
        double fit[4];
        if (!VTFitLine::FitLine(*groups[k], fit, cv::DIST_WELSCH, 0, 0.01, 0.01))
            return fail();
        // The fit gives a direction and a point on the line, and the direction turned by 90
        // degrees is the line's normal. The points are in crop pixels, so only the constant term
        // is divided by outScale to make the line hold in the working image.
        lines[k][0] = -fit[1];
        lines[k][1] = fit[0];
        lines[k][2] = -(lines[k][0] * fit[2] + lines[k][1] * fit[3]) / outScale;
    }
    if (lines[0][1] == 0.0 || lines[1][1] == 0.0)
        return fail();
    // The gap between the lines must have the same sign at both image borders, or they cross in
    // between. Gaps of 40 and -5 give a negative product and fail, as does a gap of zero; which
    // line is the upper one does not matter.
    if ((static_cast<int>(LineY(lines[1], W - 1)) - static_cast<int>(LineY(lines[0], W - 1))) *
            (static_cast<int>(LineY(lines[1], 0)) - static_cast<int>(LineY(lines[0], 0))) <=
        0)
        return fail();

    // 6. The code's outer bars bound the first rectification.
    const int groupMinX = std::min(topGroup.front().x, bottomGroup.front().x);
    // Front and back are a group's smallest and largest x, because the groups were filled in order
    // of x.
    const int groupMaxX = std::max(topGroup.back().x, bottomGroup.back().x);
    // Group coordinates and the margin of 10 * scale are in crop pixels, so both are divided:
    // groupMinX 100 at scale 1 and outScale 0.5 gives 200 - 20 = 180.
    const int xL = std::max(0, static_cast<int>(groupMinX / outScale - 10 * scale / outScale));
    const int xR = std::min(W - 1, static_cast<int>(groupMaxX / outScale + 10 * scale / outScale));
    if (xL >= xR)
        return fail();
    auto ysAt = [&](int x, int& upper, int& lower) {
        // The small addition stops a y such as 41.999999 from being cut to 41.
        const int a = static_cast<int>(LineY(lines[0], x) + 0.00001);
        const int b = static_cast<int>(LineY(lines[1], x) + 0.00001);
        upper = std::min(a, b);
        lower = std::max(a, b);
    };
    int lt, lb, rt, rb;
    ysAt(xL, lt, lb);
    ysAt(xR, rt, rb);
    // Besides each side's own height, the crosswise tests demand that the two sides share rows,
    // which rules out a strongly sheared shape.
    if (lb - lt < 1 || rb - rt < 1 || rb - lt < 1 || lb - rt < 1)
        return fail();
    for (int y : {lt, lb, rt, rb})
        if (y < 0 || y >= H)
            return fail();
    const VT_LineSegmentEnhanced leftSide(VTPoint_<int>(xL, lt), VTPoint_<int>(xL, lb));
    const VT_LineSegmentEnhanced rightSide(VTPoint_<int>(xR, rt), VTPoint_<int>(xR, rb));
    cv::Matx33d first = getMatrix(leftSide, rightSide);
    VTMatrix warped;
    // The call also adds the box shift to first, so the band's corners are mapped only after it.
    if (!WarpOntoBox(&work, first, interpolation, &warped))
        return fail();

    // 7. The band between the two lines, stretched for the edge search.
    const VTPoint_<float> bandTopLeft = Map(first, VTPoint_<float>(static_cast<float>(xL), static_cast<float>(lt)));
    const VTPoint_<float> bandBottomRight =
        Map(first, VTPoint_<float>(static_cast<float>(xR), static_cast<float>(rb)));
    const int bx = static_cast<int>(bandTopLeft.x);
    const int by = static_cast<int>(bandTopLeft.y);
    const int bx1 = std::min(warped.cols() - 1, static_cast<int>(bandBottomRight.x));
    const int by1 = std::min(warped.rows() - 1, static_cast<int>(bandBottomRight.y));
    if (bx < 0 || by < 0 || bx >= warped.cols() || by >= warped.rows() || bx1 <= bx || by1 <= by)
        return fail();
    VTMatrix band(warped, VTRect_<int>(bx, by, bx1 - bx + 1, by1 - by + 1), true);
    // Rounded up, so the minimum is reached: 25 rows get a factor of 3 and become 75.
    const int stretch = band.rows() >= kMinBandRows ? 1 : (kMinBandRows + band.rows() - 1) / band.rows();
    if (stretch > 1)
        VTTransform::Scale(&band, &band, 1.0, stretch, cv::INTER_LINEAR);

    // The zone's centre, in zone coordinates, to working and band images.
    const cv::Matx33d zoneToWork = Scaling(1.0 / outScale) * rotation * Shift(-X, -Y) * Scaling(scale);
    // zoneToWork applies its factors from right to left: scale the zone point, subtract the crop's
    // corner, turn, then resize to the working image.
    const VTPoint_<float> centre = Map(first * zoneToWork, ToFloat(area.oneDReferencePoint));
    const int column = std::clamp(static_cast<int>(centre.x) - bx, 0, band.cols() - 1);
    TwoLines edges;
    if (!findLRLines(&band, edges, column))
        return fail();
    if (stretch > 1) {
        // Stretching the rows by a factor divides the tangent of the tilt by it, so the tangent is
        // multiplied back: 95 degrees measured at stretch 3 is really about 104.7.
        auto unstretch = [stretch](double angle) {
            return std::atan(std::tan((angle - 90.0) * MathUtils::kPi / 180.0) * stretch) * 180.0 / MathUtils::kPi +
                   90.0;
        };
        edges.leftAngle = unstretch(edges.leftAngle);
        edges.rightAngle = unstretch(edges.rightAngle);
        edges.leftY /= stretch;
        edges.rightY /= stretch;
    }
    // From band to warped image. This has to follow the unstretching, since bx and by count
    // unstretched pixels.
    edges.leftX += bx;
    edges.leftY += by;
    edges.rightX += bx;
    edges.rightY += by;

    // 8. The two edge lines cut by the band's top and bottom rows.
    auto cut = [](int cx, int cy, double angle, int y) {
        const double t = angle * MathUtils::kPi / 180.0;
        const double sn = std::sin(t);
        // Follows the edge from its known point to row y: through (100, 30) at 95 degrees, row 0
        // is met at 102.6, rounded to 103. A level edge has no single crossing and keeps cx.
        const double x = sn != 0.0 ? cx + (y - cy) * std::cos(t) / sn : cx;
        return VTPoint_<int>(MathUtils::round(static_cast<float>(x)), y);
    };
    const VT_LineSegmentEnhanced leftEdge(cut(edges.leftX, edges.leftY, edges.leftAngle, by),
                                          cut(edges.leftX, edges.leftY, edges.leftAngle, by1));
    const VT_LineSegmentEnhanced rightEdge(cut(edges.rightX, edges.rightY, edges.rightAngle, by),
                                           cut(edges.rightX, edges.rightY, edges.rightAngle, by1));
    // This matrix works on coordinates of the warped image, so it can only be applied after first.
    const cv::Matx33d second = getMatrix(leftEdge, rightEdge);
    // One resampling of the working image instead of two.
    cv::Matx33d final = second * first;
    VTMatrix upright;
    // Linear interpolation is used even for a binary source, so the result can hold values in
    // between.
    if (!WarpOntoBox(&work, final, cv::INTER_LINEAR, &upright))
        return fail();
    // WarpOntoBox added its own shift to final. Taking first back out leaves the second step with
    // that shift, which carries the band's corners from the warped to the upright image.
    const cv::Matx33d secondShifted = final * first.inv();

    // 9. The code between its outer bars, with a small quiet margin.
    const cv::Matx33d zoneToOut = final * zoneToWork;
    // The rectangle needs the zone's own angle. The half-width vector below uses the working
    // angle, which may point the opposite way, so the two mapped ends are swapped into order if
    // necessary.
    const VTRotatedRect rect(area.GetVertices(), angleIn);
    const double a = area.angle * MathUtils::kPi / 180.0;
    const VTPoint_<float> c = ToFloat(area.oneDReferencePoint);
    const float hx = static_cast<float>(std::cos(a) * rect.width / 2);
    const float hy = static_cast<float>(std::sin(a) * rect.width / 2);
    float xl = Map(zoneToOut, VTPoint_<float>(c.x - hx, c.y - hy)).x;
    float xr = Map(zoneToOut, VTPoint_<float>(c.x + hx, c.y + hy)).x;
    if (xl > xr)
        std::swap(xl, xr);
    // One percent of the width plus 2: a code 500 wide gets 7 columns on each side, and from 1300
    // on the limit of 15 holds.
    const int margin = std::min(15, static_cast<int>((xr - xl) * 0.01 + 2));
    int left = static_cast<int>(xl) - margin;
    int right = static_cast<int>(xr) + margin;
    const VTPoint_<float> t0 = Map(secondShifted, VTPoint_<float>(static_cast<float>(bx), static_cast<float>(by)));
    const VTPoint_<float> t1 = Map(secondShifted, VTPoint_<float>(static_cast<float>(bx1), static_cast<float>(by)));
    const VTPoint_<float> b0 = Map(secondShifted, VTPoint_<float>(static_cast<float>(bx), static_cast<float>(by1)));
    int bandHeight = static_cast<int>(b0.y - t0.y);

    std::vector<std::pair<float, VT_LineSegmentEnhanced>> mapped;
    for (const VT_LineSegmentEnhanced& bar : ends.bars) {
        const VTPoint_<int> p = Truncated(Map(zoneToOut, ToFloat(bar.startPoint)));
        const VTPoint_<int> q = Truncated(Map(zoneToOut, ToFloat(bar.endPoint)));
        mapped.emplace_back(static_cast<float>(p.x), VT_LineSegmentEnhanced(p, q));
    }
    if (!mapped.empty()) {
        std::vector<float> xs;
        for (const auto& m : mapped)
            xs.push_back(m.first);
        std::sort(xs.begin(), xs.end());
        // With 20 bars these are the sorted entries 2 and 18, so at most two bars lie left of p10
        // and one right of p90. Only such outer bars may move the cut.
        const float p10 = xs[static_cast<std::size_t>(xs.size() * 0.1)];
        const float p90 = xs[std::min(xs.size() - 1, static_cast<std::size_t>(xs.size() * 0.9))];
        auto plumb = [](const VT_LineSegmentEnhanced& s, int low, int high) {
            const int a180 = s.CalcAngle() % 180;
            return a180 > low && a180 <= high;
        };
        // An outer segment that is almost plumb and over twice as tall as the band pulls the cut
        // to two columns inside itself, so it stays out of the output. It may lie at most 9
        // columns beyond the present cut, and the first match in this order decides.
        for (auto it = mapped.rbegin(); it != mapped.rend(); ++it)
            if (it->first < p10 && plumb(it->second, 88, 91) && it->second.GetRealLength() > 2 * bandHeight &&
                it->first >= left - 9) {
                left = static_cast<int>(it->first) + 2;
                break;
            }
        for (const auto& m : mapped)
            if (m.first > p90 && plumb(m.second, 87, 92) && m.second.GetRealLength() > 2 * bandHeight &&
                m.first <= right + 9) {
                right = static_cast<int>(m.first) - 2;
                break;
            }
    }
    // The band's height is limited before topY, whose range depends on it. Together the limits
    // keep the rectangle cut below inside the upright image.
    right = std::min(right, upright.cols() - 1);
    bandHeight = std::min(bandHeight, upright.rows());
    int topY = static_cast<int>(std::min(t0.y, t1.y) + 0.5f);
    topY = std::clamp(topY, 0, std::max(0, upright.rows() - bandHeight));
    left = std::max(0, left);
    if (left >= right || bandHeight < 1)
        return fail();
    *out = VTMatrix(upright, VTRect_<int>(left, topY, right - left + 1, bandHeight), true);
    const VTPoint_<float> moved = Map(zoneToOut, c);
    // Overwritten only after the last failure exit, because fallbackBand still needs the point in
    // zone coordinates.
    area.oneDReferencePoint = VTPoint_<int>(static_cast<int>(moved.x) - left, static_cast<int>(moved.y) - topY);
    area.angle = angleIn;
    return !out->empty();
}

}  // namespace kjq
}  // namespace veltrosan
