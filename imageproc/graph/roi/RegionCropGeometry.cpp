/*
 * Works out the transform and output size that cut a region out of its source image, and places a
 * percentage quad on a base quad. CalcRegionCropTransMat fetches the source matrix,
 * CalcColorImgNodeTransMat presets the size, and GetCropROIImageTransMat picks perspective
 * rectification, shift with rotation, or a plain shift. The steps accumulate in the caller's
 * transform, so their order matters.
 */
#include "falvex/RegionCropGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "falvex/DataProcessHelpers.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/VTRect.h"

namespace veltrosan {

namespace {

constexpr double kPi = 3.141592653;

// Inclusive box [left, right] x [top, bottom].
struct Box {
    int left;
    int top;
    int right;
    int bottom;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box BoundingBox(const VTPoint_<int>* points)
{
    const VTRect_<int> r(points, 4);
    // The rectangle counts pixels while the box names its last one: x 10 with width 5 gives right
    // 14.
    return Box{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
}

Box ClipTo(const Box& b, int width, int height)
{
    // A box wholly outside the image comes out inverted: 120 to 130 on a width of 100 becomes 120
    // to 99, a Width() of -20. Callers therefore test the size afterwards.
    return Box{std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, width - 1), std::min(b.bottom, height - 1)};
}

bool ReachesAllCorners(const VTPoint_<int>* v, int cols, int rows)
{
    // Expects the order top-left, top-right, bottom-right, bottom-left. A quad that covers the
    // image but starts at another corner does not pass, as its content is turned.
    return v[0].x < 1 && v[0].y < 1 && v[1].x >= cols - 1 && v[1].y < 1 && v[2].x >= cols - 1 &&
           v[2].y >= rows - 1 && v[3].x < 1 && v[3].y >= rows - 1;
}

bool Rectify(const VTPoint_<int>* v, VTMatrix* transform, int& width, int& height)
{
    // l and m first hold the sum of two opposite sides, each truncated, and are halved to the
    // average later: 101 and 98 give 199, then 99. A sum of 0 or 1 would halve to an empty side
    // and is refused.
    int l = static_cast<int>(v[0].DistanceTo(v[1])) + static_cast<int>(v[3].DistanceTo(v[2]));
    int m = static_cast<int>(v[0].DistanceTo(v[3])) + static_cast<int>(v[1].DistanceTo(v[2]));
    if (l <= 1 || m <= 1)
        return false;
    l /= 2;
    m /= 2;
    const VTPoint_<int> to[4] = {{0, 0}, {l - 1, 0}, {l - 1, m - 1}, {0, m - 1}};
    VTRef<VTMatrix> perspective = VTTransform::GetPerspectiveTransform(v, to, 4);
    if (!perspective || perspective->empty())
        return false;
    VTTransform::AddPrespectiveMatToOperateMat(transform, perspective.get());
    // The size is written only once the transform has been extended, so a failure leaves the
    // caller's values alone.
    width = l;
    height = m;
    return true;
}

}  // namespace

VT_Quad GetRelativeQuad(VTRef<VTMatrix> image, const VT_Quad& relative, const VT_Quad& base)
{
    // With no image there is nothing to measure against, and the base itself is the answer.
    if (!image || image->empty())
        return VT_Quad(base);
    const int cols = image->cols();
    const int rows = image->rows();
    const auto edgeLength = [&base](int i) { return static_cast<int>(base.GetEdge(i).GetRealLength()); };
    const double width = MathUtils::round(static_cast<float>((edgeLength(0) + edgeLength(2)) * 0.5));
    const double height = MathUtils::round(static_cast<float>((edgeLength(1) + edgeLength(3)) * 0.5));

    // Turn the base upright on a canvas large enough for the whole image.
    const double angle = base.GetEdge(0).CalcAngle() % 360 - 360;
    // An edge angle of 30 arrives here as -330, which is the same turn.
    VTRef<VTMatrix> rotation = VTTransform::GetRotationMatrix(
        VTPoint_<float>(static_cast<float>(cols) / 2, static_cast<float>(rows) / 2), angle, 1.0);
    const double c = std::fabs(std::cos(angle * kPi / 180.0));
    const double s = std::fabs(std::sin(angle * kPi / 180.0));
    // Size of the box around the turned image: at 90 degrees, 200 x 100 becomes 100 x 200.
    const int canvasW = static_cast<int>(std::floor(cols * c + rows * s + 0.5));
    const int canvasH = static_cast<int>(std::floor(rows * c + cols * s + 0.5));
    // Moves the image centre to the canvas centre. The inverse is taken after this, so that it
    // undoes the shift as well as the turn.
    rotation->GetMat().at<double>(0, 2) += (canvasW - cols) / 2.0;
    rotation->GetMat().at<double>(1, 2) += (canvasH - rows) / 2.0;
    VTRef<VTMatrix> back = VTTransform::GetRotateInvertedMatrix(rotation.get());

    VTPoint_<int> origin;
    VTTransform::CalRotatePts(&base.GetVertex(0), &origin, 1, rotation.get());
    VTPoint_<int> points[4];
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<int>& p = relative.GetVertex(i);
        // Percentages count from the base's first corner in the upright frame: with width 200 and
        // origin.x 50, a p.x of 25 lands at 25 / 100.0 * 200 + 50 = 100.
        const VTPoint_<int> upright(MathUtils::round(static_cast<float>(p.x / 100.0 * width + origin.x)),
                                    MathUtils::round(static_cast<float>(p.y / 100.0 * height + origin.y)));
        VTTransform::CalRotatePts(&upright, &points[i], 1, back.get());
        // Each corner is pulled to the nearest border pixel on its own, so a quad reaching outside
        // can change shape.
        points[i].x = std::clamp(points[i].x, 0, cols - 1);
        points[i].y = std::clamp(points[i].y, 0, rows - 1);
    }
    return VT_Quad(points);
}

bool CalcColorImgNodeTransMat(const VTRef<VTMatrix>& source, const VTRegionObject& region, int expandX, int expandY,
                              VTMatrix* transform, int& width, int& height)
{
    if (!source || source->empty())
        return false;
    // Preset to the full image, so that a false result from here on leaves the caller with the
    // uncropped size.
    width = source->cols();
    height = source->rows();
    if (source->cols() < expandX || source->rows() < expandY)
        return false;
    return GetCropROIImageTransMat(source, region, expandX, expandY, transform, width, height);
}

bool GetCropROIImageTransMat(const VTRef<VTMatrix>& source, const VTRegionObject& region, int expandX, int expandY,
                             VTMatrix* transform, int& width, int& height)
{
    if (!source || source->empty() || !transform || region.RegionIsWholeImage())
        return false;
    const int cols = source->cols();
    const int rows = source->rows();
    // Expansion works on a copy; the region keeps its own quad.
    VT_Quad quad(region.GetRegionQuad());
    if (expandX > 0 || expandY > 0)
        quad.ExpandQuad(expandX, expandY);
    const VTPoint_<int>* v = quad.GetVertices();
    if (ReachesAllCorners(v, cols, rows))
        return false;
    // A region reaching past an image border is cut at that border: the
    // crop never covers pixels the image does not have.
    Box box = ClipTo(BoundingBox(v), cols, rows);
    if (box.Width() <= 1 || box.Height() <= 1)
        return false;

    // Tested ahead of rotation because rectifying maps the corners onto an upright rectangle,
    // which leaves no turn to undo.
    if (QuadNeedPerspective(quad)) {
        // Rectified from corners moved into the image: the quadrilateral they
        // span lies inside it, so every pixel of the crop is the image's.
        VTPoint_<int> inside[4];
        for (int i = 0; i < 4; ++i)
            inside[i] = VTPoint_<int>(std::clamp(v[i].x, 0, cols - 1), std::clamp(v[i].y, 0, rows - 1));
        return Rectify(inside, transform, width, height);
    }

    const bool rotate = QuadNeedRotate(quad);
    if (rotate) {
        // A margin of about 1/32 of the shorter side for the rotation: a 640 x 320 box gets 319 >>
        // 5 = 9 pixels per side, cut at the image border.
        const int pad = std::min(box.Height() - 1, box.Width() - 1) >> 5;
        box = ClipTo(Box{box.left - pad, box.top - pad, box.right + pad, box.bottom + pad}, cols, rows);
    }
    // A box that equals the whole image needs no shift.
    if (box.left != 0 || box.top != 0 || box.right != cols - 1 || box.bottom != rows - 1)
        VTTransform::AddShiftToOperateMat(transform, box.left, box.top);
    width = box.Width();
    height = box.Height();
    if (!rotate)
        return true;

    int rotatedW = 0;
    int rotatedH = 0;
    VTRef<VTMatrix> rotation =
        VTTransform::CalRotateTransformMat(width, height, quad.GetOrientationAngle(), &rotatedW, &rotatedH);
    if (!rotation)
        return true;
    VTTransform::AddRotateMatToOperateMat(transform, rotation.get());
    width = rotatedW;
    height = rotatedH;
    VTPoint_<int> mapped[4];
    // The quad's corners go through the shift and the rotation just added, which shows where the
    // region lies on the rotated canvas; the rest of the canvas is then trimmed. This relies on
    // transform having started out in source coordinates.
    VTTransform::CalOperatePts(v, mapped, 4, transform);
    const Box upright = ClipTo(BoundingBox(mapped), width, height);
    // Too thin to trim, so the untrimmed rotated canvas is kept as a valid crop.
    if (upright.Width() <= 1 || upright.Height() <= 1)
        return true;
    if (upright.left > 0 || upright.top > 0 || upright.Width() < width || upright.Height() < height) {
        VTTransform::AddShiftToOperateMat(transform, upright.left, upright.top);
        width = upright.Width();
        height = upright.Height();
    }
    return true;
}

bool CalcRegionCropTransMat(const VTRegionObject& region, VTImageData* transform, int& width, int& height)
{
    VTRef<VTSourceImageObject> sourceImage = region.GetSourceImageObject();
    const VTRef<VTMatrix> source = GetSourceImageObjectMatrix(sourceImage);
    // If transform is not a VTMatrix the cast yields null, and the crop calculation answers false.
    return CalcColorImgNodeTransMat(source, region, 0, 0, dynamic_cast<VTMatrix*>(transform), width, height);
}

bool QuadNeedPerspective(const VT_Quad& quad)
{
    int angles[4];
    for (int i = 0; i < 4; ++i)
        angles[i] = quad.GetEdge(i).CalcAngle() % 360;
    int worst = 0;
    for (int i = 1; i <= 4; ++i) {
        // Turn from one edge to the next, wrapped when it crosses zero: from 350 to 80 is -270,
        // which becomes 90. The index i % 4 closes the loop from the last edge to the first.
        int turn = angles[i % 4] - angles[i - 1];
        if (turn < 0)
            turn += 360;
        worst = std::max(worst, std::abs(turn - 90));
    }
    // Corners up to 3 degrees off a right angle are tolerated: 93 passes as a rectangle, 94 calls
    // for rectification.
    return worst > 3;
}

bool QuadNeedRotate(const VT_Quad& quad)
{
    const int angle = quad.GetOrientationAngle();
    // Up to 3 degrees to either side of upright counts as straight, so 357 and 3 need no rotation
    // while 356 and 4 do.
    return angle >= 4 && angle <= 356;
}

}  // namespace veltrosan
