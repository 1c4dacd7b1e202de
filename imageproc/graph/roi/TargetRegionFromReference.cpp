/*
 * Builds a target region by placing offset points relative to a reference region's quad. The quad
 * is reordered to start at the chosen origin corner; the points are then added to that corner, or
 * mapped by a perspective transform from a flat rectangle onto the quad's parallelogram. Without
 * offset points the reordered quad is the target. A point off the image or corners out of
 * clockwise order give an empty reference.
 */
#include "falvex/TargetRegionFromReference.h"

#include <cmath>
#include <cstdint>

#include "falvex/VTMatrix.h"
#include "falvex/VTTransform.h"

namespace veltrosan {

namespace {

VTPoint_<int> Middle(const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    return VTPoint_<int>((a.x + b.x) >> 1, (a.y + b.y) >> 1);
}

// Target points stay 64-bit until they are known to lie on the image.
struct WidePoint {
    double x;
    double y;
};

// Whole pixels from a mapped coordinate: truncated toward zero, except that a
// value within rounding noise of an integer is that integer, so the corners
// of the source rectangle land exactly on the parallelogram's.
double ToPixel(double v)
{
    // 6.9999999 becomes 7, 6.9 becomes 6, and -0.4 becomes zero, which still counts as on the
    // image.
    const double nearest = std::round(v);
    return std::fabs(v - nearest) < 1e-6 ? nearest : std::trunc(v);
}

bool MapThroughPerspective(const VTMatrix& m, double x, double y, WidePoint& out)
{
    const cv::Mat& t = m.GetMat();
    // Release builds of OpenCV do not check the element type in at<double>, so shape and type are
    // verified before reading.
    if (t.rows != 3 || t.cols != 3 || t.type() != CV_64FC1)
        return false;
    // The divisor of the perspective mapping; at zero the point has no finite image.
    const double w = t.at<double>(2, 0) * x + t.at<double>(2, 1) * y + t.at<double>(2, 2);
    if (w == 0.0)
        return false;
    out.x = ToPixel((t.at<double>(0, 0) * x + t.at<double>(0, 1) * y + t.at<double>(0, 2)) / w);
    out.y = ToPixel((t.at<double>(1, 0) * x + t.at<double>(1, 1) * y + t.at<double>(1, 2)) / w);
    // A tiny w can still overflow the quotient. A NaN has to be caught here because it would slip
    // through the later border tests, where every comparison with it is false.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

VTRef<TargetRoiObject> MakeTarget(VTRegionObject* region, const std::string& name, const VT_Quad& quad)
{
    VTRef<TargetRoiObject> target(new TargetRoiObject(region->GetSourceImageObject(), quad));
    target->SetTargetROIDefName(name);
    return target;
}

}  // namespace

void CalcQuadParallelogramVertices(const VT_Quad& quad, VTPoint_<int> out[4])
{
    // The sides are the lines joining the midpoints of opposite edges, laid off from v[0]. For
    // (0,0), (100,0), (120,80), (0,80) the midpoints are (50,0), (110,40), (60,80), (0,40), which
    // gives the corners (0,0), (110,0), (120,80), (10,80).
    const VTPoint_<int>* v = quad.GetVertices();
    VTPoint_<int> m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = Middle(v[i], v[(i + 1) % 4]);
    out[0] = v[0];
    out[1] = VTPoint_<int>(v[0].x + m[1].x - m[3].x, v[0].y + m[1].y - m[3].y);
    out[3] = VTPoint_<int>(v[0].x + m[2].x - m[0].x, v[0].y + m[2].y - m[0].y);
    out[2] = VTPoint_<int>(out[1].x + out[3].x - out[0].x, out[1].y + out[3].y - out[0].y);
}

VTRef<TargetRoiObject> CreateTargetRegionFromReferenceRegion(VTRegionObject* region, const std::string& definitionName,
                                                             const VTLX_LocationOffsetStruct& offset)
{
    if (!region)
        return VTRef<TargetRoiObject>();
    const VTRef<VTSourceImageObject>& source = region->GetSourceImageObject();
    // A region without a source image object is measured on its own image.
    const VTImageData* image = source ? source->GetImage() : region->GetImage().get();
    if (!image)
        return VTRef<TargetRoiObject>();
    const int64_t W = image->GetWidth();
    const int64_t H = image->GetHeight();

    VT_Quad quad(region->GetRegionQuad());
    const int origin = offset.GetReferenceObjectOriginIndex();
    // Index 0 is the order the quad already has; other values outside 1 to 3 leave it unchanged
    // too.
    if (origin >= 1 && origin <= 3)
        quad.ReorderVertices(static_cast<VT_Quad_Vertex_Index>(origin));

    if (!offset.HasPoints())
        return MakeTarget(region, definitionName, quad);

    const bool percent = offset.GetMeasuredByPercentage();
    WidePoint target[4];
    if (offset.referenceObjectSizeType == ROST_WHOLE_IMAGE) {
        // Percentages refer to the image here, not to the quad: 25 on an image 4000 wide puts the
        // point 1000 pixels right of v0. The axes are the image's, so the quad's tilt plays no
        // part.
        const VTPoint_<int>& v0 = quad.GetVertex(0);
        for (int i = 0; i < 4; ++i) {
            int64_t x = offset.points[i][0];
            int64_t y = offset.points[i][1];
            if (percent) {
                // 64 bits: a large image times a percentage overflows 32.
                x = W * x / 100;
                y = H * y / 100;
            }
            target[i] = {static_cast<double>(v0.x + x), static_cast<double>(v0.y + y)};
        }
    } else {
        VTPoint_<int> corners[4];
        CalcQuadParallelogramVertices(quad, corners);
        VTPoint_<int> rect[4];
        if (percent) {
            // A 100 x 100 rectangle makes one unit a hundredth of a parallelogram side, so (50,
            // 50) falls at its centre.
            rect[1] = VTPoint_<int>(100, 0);
            rect[2] = VTPoint_<int>(100, 100);
            rect[3] = VTPoint_<int>(0, 100);
        } else {
            const VTPoint_<int>* v = quad.GetVertices();
            const VTPoint_<int> m0 = Middle(v[0], v[1]);
            const VTPoint_<int> m1 = Middle(v[1], v[2]);
            const VTPoint_<int> m2 = Middle(v[2], v[3]);
            const VTPoint_<int> m3 = Middle(v[3], v[0]);
            // The rectangle takes the lengths of the parallelogram's own sides, so one offset unit
            // stays about one pixel, measured along the tilted sides.
            const int w = static_cast<int>(std::lround(m3.DistanceTo(m1)));
            const int h = static_cast<int>(std::lround(m0.DistanceTo(m2)));
            rect[1] = VTPoint_<int>(w, 0);
            rect[2] = VTPoint_<int>(w, h);
            rect[3] = VTPoint_<int>(0, h);
        }
        VTRef<VTMatrix> transform = VTTransform::GetPerspectiveTransform(rect, corners, 4);
        if (!transform || transform->empty())
            return VTRef<TargetRoiObject>();
        for (int i = 0; i < 4; ++i) {
            if (!MapThroughPerspective(*transform, offset.points[i][0], offset.points[i][1], target[i]))
                return VTRef<TargetRoiObject>();
        }
    }

    VTPoint_<int> points[4];
    for (int i = 0; i < 4; ++i) {
        // Tested before the conversion to int, which is undefined for a double outside int's
        // range.
        if (target[i].x < 0 || target[i].x >= static_cast<double>(W) || target[i].y < 0 ||
            target[i].y >= static_cast<double>(H))
            return VTRef<TargetRoiObject>();
        points[i] = VTPoint_<int>(static_cast<int>(target[i].x), static_cast<int>(target[i].y));
    }
    if (!IsPointsClockWise(points))
        return VTRef<TargetRoiObject>();
    return MakeTarget(region, definitionName, VT_Quad(points));
}

}  // namespace veltrosan
