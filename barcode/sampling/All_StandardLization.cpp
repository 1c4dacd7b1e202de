/*
 * Rectifies a code zone and moves its recorded points through the same geometry as its pixels. One
 * path crops around integer vertices; the other turns the image level, then crops it if the zone
 * is axis-aligned or passes it to the perspective warp. The warp maps the whole image directly
 * when the result stays moderate in size and uses the normaliser otherwise. No state is kept
 * between calls: each step yields a matrix or a crop origin, and every point list has to pass
 * through it exactly once, in order. extraLists, when given, points to an array of two lists.
 */
#include "sampling/All_StandardLization.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "falvex/VTTransform.h"
#include "falvex/VT_ImageProcess.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/MathUtils.h"

namespace veltrosan {
namespace kjq {

namespace {

// Largest mapped area a direct warp may produce.
constexpr double kMaxWarpArea = 50000000.0;

struct Layout {
    float dst[4][2];  // destination corners in units of the width and height
    int normaliseOrder[4];
    bool square;
};

// Destinations of p0..p3 and the corner order that feeds the normaliser's
// top-left, top-right, bottom-right, bottom-left.
const Layout* LayoutOf(int locatedType)
{
    // Both tables of an entry must describe the same arrangement, because the direct warp uses dst
    // and the normaliser uses normaliseOrder. Here p1 goes to (0,0) and p0 to (1,0), so the
    // clockwise order starts 1, 0.
    static const Layout qr = {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {1, 0, 3, 2}, true};
    static const Layout dataMatrix = {{{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {1, 2, 3, 0}, true};
    static const Layout pdf417 = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {0, 1, 2, 3}, false};
    switch (locatedType) {
    case LBF_QR_CODE:
        return &qr;
    case LBF_DATAMATRIX:
        return &dataMatrix;
    case LBF_PDF417:
        return &pdf417;
    default:
        return nullptr;
    }
}

// Subtracts the offset, the opposite sign to Shift: a crop origin is passed here as it is, but
// negated to Shift.
VTPoint_<float> Moved(const VTPoint_<float>& p, int dx, int dy)
{
    return VTPoint_<float>(p.x - static_cast<float>(dx), p.y - static_cast<float>(dy));
}

int Interpolation(const VTMatrix* image)
{
    // Nearest neighbour creates no in-between values, so a binary image stays two-valued.
    return image->IsBinaryImage() ? cv::INTER_NEAREST : cv::INTER_LINEAR;
}

// Bounds (in the warp's frame) of the zone's corners each pushed margin
// pixels out from its centre; false when one of them lies beyond the
// horizon or maps farther than limit.
bool ZoneClearOfHorizon(const cv::Matx33d& t, const VTPoint_<float>* points, int margin, double limit,
                        double& minX, double& minY, double& maxX, double& maxY)
{
    double cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += points[i].x / 4.0;
        cy += points[i].y / 4.0;
    }
    // The push runs along the line from the centre, so for a square it adds only about 0.7 of
    // margin on each axis: corner (100,100) around centre (50,50) with margin 10 becomes about
    // (107,107).
    for (int i = 0; i < 4; ++i) {
        const double dx = points[i].x - cx, dy = points[i].y - cy, len = std::hypot(dx, dy);
        // A corner on the centre has no direction to be pushed in; the negated test also catches
        // NaN.
        if (!(len > 0))
            return false;
        const double x = points[i].x + dx / len * margin, y = points[i].y + dy / len * margin;
        const double w = t(2, 0) * x + t(2, 1) * y + t(2, 2);
        const double w0 = t(2, 0) * points[i].x + t(2, 1) * points[i].y + t(2, 2);
        // The denominator changes sign across the horizon, so a product that is not positive means
        // the push reached or crossed it.
        if (!(w * w0 > 0))
            return false;
        const double mx = (t(0, 0) * x + t(0, 1) * y + t(0, 2)) / w, my = (t(1, 0) * x + t(1, 1) * y + t(1, 2)) / w;
        // The first corner overwrites whatever the caller's bounds held, which may be infinite at
        // this point.
        minX = i ? std::min(minX, mx) : mx;
        maxX = i ? std::max(maxX, mx) : mx;
        minY = i ? std::min(minY, my) : my;
        maxY = i ? std::max(maxY, my) : my;
    }
    return std::isfinite(maxX - minX) && std::isfinite(maxY - minY) && std::max(maxX - minX, maxY - minY) <= limit;
}

}  // namespace

cv::Matx33d All_StandardLization::ToMatx(const VTMatrix& m)
{
    // Starting from the identity gives a 2x3 affine matrix the last row 0, 0, 1, and an empty
    // matrix becomes no change at all. Any rows that are present must have three columns of
    // doubles.
    cv::Matx33d out = cv::Matx33d::eye();
    const cv::Mat& src = m.GetMat();
    for (int r = 0; r < std::min(3, src.rows); ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = src.at<double>(r, c);
    return out;
}

VTPoint_<float> All_StandardLization::Map(const cv::Matx33d& m, const VTPoint_<float>& p)
{
    const double x = p.x;
    const double y = p.y;
    const double w = m(2, 0) * x + m(2, 1) * y + m(2, 2);
    // A point exactly on the horizon comes out as (0, 0) instead of dividing by zero.
    const double d = w != 0.0 ? 1.0 / w : 0.0;
    return VTPoint_<float>(static_cast<float>((m(0, 0) * x + m(0, 1) * y + m(0, 2)) * d),
                           static_cast<float>((m(1, 0) * x + m(1, 1) * y + m(1, 2)) * d));
}

cv::Matx33d All_StandardLization::Shift(double dx, double dy)
{
    return cv::Matx33d(1, 0, dx, 0, 1, dy, 0, 0, 1);
}

void All_StandardLization::Append(VTMatrix* transform, const cv::Matx33d& step)
{
    if (!transform)
        return;
    cv::Matx33d before = cv::Matx33d::eye();
    const cv::Mat& m = transform->GetMat();
    // The type is checked before reading, since ToMatx reads the elements as doubles without a
    // check of its own.
    if (m.rows == 3 && m.cols == 3 && m.type() == CV_64FC1)
        before = ToMatx(*transform);
    // The later step stands on the left: a doubling followed by a shift of -10 takes x = 8 to 16
    // and then to 6. cv::Mat copies the values of the temporary product.
    transform->SetMat(cv::Mat(step * before));
}

bool All_StandardLization::IsAxisAligned(const VTPoint_<float>* points)
{
    for (int i = 0; i < 4; ++i) {
        const float dx = std::fabs(points[(i + 1) % 4].x - points[i].x);
        const float dy = std::fabs(points[(i + 1) % 4].y - points[i].y);
        const float longer = std::max(dx, dy);
        // The slope is the shorter extent over the longer one: an edge 200 wide may rise by 1
        // pixel (0.005) but not by 3 (0.015). Testing longer first avoids 0 / 0 on a zero-length
        // edge.
        if (longer > 0.0f && std::min(dx, dy) / longer >= 0.01f)
            return false;
    }
    return true;
}

cv::Matx33d All_StandardLization::RotateImage(const VTMatrix* src, double angle, VTMatrix* dst)
{
    VTMatrix rotation;
    VTTransform::Rotate(src, dst, angle, Interpolation(src), &rotation, cv::BORDER_CONSTANT, 0, nullptr);
    // The rotation's own matrix, so that the points follow the pixels exactly
    // (quarter turns are done without resampling).
    return ToMatx(rotation);
}

bool All_StandardLization::CropAround(const VTMatrix* image, const VTPoint_<float>* points, int margin,
                                      VTMatrix* out, int& x0, int& y0)
{
    const Bounds<float> b = BoundsOf(points);
    // The origin is clipped at 0 and cut to whole pixels, and callers must subtract exactly this
    // value from their points. x1 and y1 are the last pixels included, hence the + 1 in the size.
    x0 = static_cast<int>(std::max(0.0f, b.minX - margin));
    y0 = static_cast<int>(std::max(0.0f, b.minY - margin));
    const int x1 = static_cast<int>(std::min(static_cast<float>(image->cols() - 1), b.maxX + margin));
    const int y1 = static_cast<int>(std::min(static_cast<float>(image->rows() - 1), b.maxY + margin));
    if (x1 < x0 || y1 < y0)
        return false;
    *out = VTMatrix(*image, VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), true);
    return !out->empty();
}

void All_StandardLization::CropBarcodeArea(const VTMatrix* image, KJQ_CodeArea& area, int scale, VTMatrix* out,
                                           VTPoint_<int>* corners, std::vector<VTPoint_<float>>* extraLists)
{
    if (!image || !out || image->empty())
        return;
    const VTPoint_<int>* v = area.GetVertices();
    const Bounds<int> b = BoundsOf(v);
    int margin = 32 * scale;
    // At scale 1 the vertices are already in the pixels of image, and the margin follows its size
    // against the located image: 1600 columns against 800 give 32 * 2 = 64.
    if (scale == 1 && area.locatedImage && area.locatedImage->cols() > 0)
        margin = 32 * MathUtils::round(static_cast<float>(image->cols()) / area.locatedImage->cols());
    const int x0 = std::max(0, scale * b.minX - margin);
    const int y0 = std::max(0, scale * b.minY - margin);
    const int x1 = std::min(image->cols() - 1, scale * b.maxX + margin);
    const int y1 = std::min(image->rows() - 1, scale * b.maxY + margin);
    if (x1 < x0 || y1 < y0)
        *out = VTMatrix();
    else
        *out = VTMatrix(*image, VTRect_<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1), true);
    // With scale 2, a leftmost vertex at x = 40 gives margin 64 and origin 80 - 64 = 16, so that
    // vertex lands at 80 - 16 = 64.
    if (corners)
        for (int i = 0; i < 4; ++i)
            corners[i] = VTPoint_<int>(scale * v[i].x - x0, scale * v[i].y - y0);
    if (extraLists)
        for (int k = 0; k < 2; ++k)
            for (VTPoint_<float>& p : extraLists[k]) {
                // These points are only shifted, not scaled, so they must already be in the pixels
                // of image.
                p.x -= static_cast<float>(x0);
                p.y -= static_cast<float>(y0);
            }
}

bool All_StandardLization::PerspectiveBasedOnPts(const VTMatrix* image, int, int margin,
                                                 const BarcodeFormatContainer& formats, VTPoint_<float>* points,
                                                 VTMatrix* out, VTPoint_<float>* outPoints,
                                                 std::vector<VTPoint_<float>>* extraLists)
{
    if (!image || image->empty() || !points || !out || !outPoints)
        return false;
    // The angle runs from the middle of p0 and p3 to the middle of p1 and p2, which averages out
    // the tilt of the two long sides. Middles (0,5) and (20,25) give 45 degrees.
    double a = std::atan2((points[1].y + points[2].y) / 2.0 - (points[0].y + points[3].y) / 2.0,
                          (points[1].x + points[2].x) / 2.0 - (points[0].x + points[3].x) / 2.0) *
               180.0 / MathUtils::kPi;
    if (a < 0)
        a += 360.0;
    VTMatrix work;
    // Only angles from 0 up to 1 degree skip the turn; -0.5 has become 359.5 and is turned.
    if (a < 1.0) {
        work = *image;
    } else {
        const cv::Matx33d r = RotateImage(image, a, &work);
        if (work.empty())
            return false;
        // The points and extra lists are changed here for good, so after a later failure they are
        // in the turned image's coordinates.
        for (int i = 0; i < 4; ++i)
            points[i] = Map(r, points[i]);
        if (extraLists)
            for (int k = 0; k < 2; ++k)
                for (VTPoint_<float>& p : extraLists[k])
                    p = Map(r, p);
    }
    if (!IsAxisAligned(points))
        return GetPerspectImgFromPts(&work, points, 16 * margin, formats, out, outPoints, nullptr, nullptr,
                                     extraLists);
    int x0 = 0;
    int y0 = 0;
    if (!CropAround(&work, points, 16 * margin, out, x0, y0))
        return false;
    for (int i = 0; i < 4; ++i)
        outPoints[i] = Moved(points[i], x0, y0);
    if (extraLists)
        for (int k = 0; k < 2; ++k)
            for (VTPoint_<float>& p : extraLists[k])
                p = Moved(p, x0, y0);
    return true;
}

bool All_StandardLization::GetPerspectImgFromPts(VTMatrix* image, VTPoint_<float>* points, int margin,
                                                 const BarcodeFormatContainer& formats, VTMatrix* out,
                                                 VTPoint_<float>* outPoints, std::vector<QRLocationPattern>* patterns,
                                                 VTMatrix* transform, std::vector<VTPoint_<float>>* extraLists)
{
    const Layout* layout = LayoutOf(formats.locatedType);
    if (!layout || !image || image->empty() || !points || !out || !outPoints)
        return false;
    const Bounds<float> b = BoundsOf(points);
    const float w = b.maxX - b.minX;
    const float h = b.maxY - b.minY;
    const float s = std::max(w, h);
    // A zone 120 wide and 80 high is mapped to 120 x 120 for a square layout and to 120 x 80 for
    // PDF417.
    const float dw = layout->square ? s : w;
    const float dh = layout->square ? s : h;
    std::vector<VTPoint_<float>> from(points, points + 4);
    std::vector<VTPoint_<float>> to;
    for (const auto& d : layout->dst)
        to.emplace_back(d[0] * dw, d[1] * dh);
    VTRef<VTMatrix> perspective = VTTransform::GetPerspectiveTransform(from, to);
    if (!perspective || perspective->rows() != 3)
        return false;
    cv::Matx33d t = ToMatx(*perspective);

    const int width = image->cols();
    const int height = image->rows();
    const VTPoint_<float> imageCorners[4] = {
        {0.0f, 0.0f}, {0.0f, static_cast<float>(height)}, {static_cast<float>(width), 0.0f},
        {static_cast<float>(width), static_cast<float>(height)}};
    double bMinX = 0, bMaxX = 0, bMinY = 0, bMaxY = 0;
    for (int i = 0; i < 4; ++i) {
        const VTPoint_<float> c = Map(t, imageCorners[i]);
        bMinX = i ? std::min(bMinX, double(c.x)) : c.x;
        bMaxX = i ? std::max(bMaxX, double(c.x)) : c.x;
        bMinY = i ? std::min(bMinY, double(c.y)) : c.y;
        bMaxY = i ? std::max(bMaxY, double(c.y)) : c.y;
    }
    // A source corner near the horizon maps far out (or to no finite point).
    // In strong perspective that corner can lie well off the zone, and only
    // the zone and its margin are kept: they bound the warp then, when the
    // horizon stays clear of them.
    const double limit = 4.0 * std::max(width, height);
    if (!std::isfinite(bMaxX - bMinX) || !std::isfinite(bMaxY - bMinY) ||
        std::max(bMaxX - bMinX, bMaxY - bMinY) > limit) {
        // On success the bounds cover only the zone and its margin, so everything below treats
        // that part as the whole warp.
        if (!ZoneClearOfHorizon(t, points, margin, limit, bMinX, bMinY, bMaxX, bMaxY))
            return false;
    }
    // The added half makes the later floor round to nearest: an extent of 199.6 becomes 200.1 and
    // then 200.
    const double W = bMaxX - bMinX + 0.5;
    const double H = bMaxY - bMinY + 0.5;

    VTMatrix warped;  // the normaliser's output; stays empty for a direct warp
    int outWidth = 0;
    int outHeight = 0;
    const bool direct = static_cast<int>(W) < 2 * width && static_cast<int>(H) < 2 * height;
    if (direct) {
        if ((bMaxX - bMinX) * (bMaxY - bMinY) > kMaxWarpArea)
            return false;
        // Moves the smallest mapped coordinates to 0, since pixels at negative positions would be
        // lost.
        t = Shift(-bMinX, -bMinY) * t;
        outWidth = static_cast<int>(std::floor(W));
        outHeight = static_cast<int>(std::floor(H));
    } else {
        VTPoint_<int> corners[4];
        for (int i = 0; i < 4; ++i) {
            const VTPoint_<float>& p = points[layout->normaliseOrder[i]];
            corners[i] = VTPoint_<int>(MathUtils::round(p.x), MathUtils::round(p.y));
        }
        VTMatrix normalised;
        VT_ImageProcess::BarcodeImgNormalized(image, corners, &warped, static_cast<int>(dw), static_cast<int>(dh),
                                              &normalised, nullptr, margin, margin);
        if (warped.empty() || normalised.rows() != 3)
            return false;
        // From here on t is the normaliser's own matrix; points sent through the earlier one would
        // not match the pixels in warped.
        t = ToMatx(normalised);
        outWidth = warped.cols();
        outHeight = warped.rows();
    }

    VTPoint_<float> mapped[4];
    float mMinX = 0, mMaxX = 0, mMinY = 0, mMaxY = 0;
    for (int i = 0; i < 4; ++i) {
        mapped[i] = Map(t, points[i]);
        mMinX = i ? std::min(mMinX, mapped[i].x) : mapped[i].x;
        mMaxX = i ? std::max(mMaxX, mapped[i].x) : mapped[i].x;
        mMinY = i ? std::min(mMinY, mapped[i].y) : mapped[i].y;
        mMaxY = i ? std::max(mMaxY, mapped[i].y) : mapped[i].y;
    }
    // Example: mapped x from 40.6 to 240.3 with margin 16 in a warp 500 wide gives x0 = 24, x1 =
    // 256.3 and a crop width of 233.
    const int x0 = static_cast<int>(std::max(0.0f, std::trunc(mMinX - margin)));
    const int y0 = static_cast<int>(std::max(0.0f, std::trunc(mMinY - margin)));
    const float x1 = std::min(static_cast<float>(outWidth - 1), mMaxX + margin);
    const float y1 = std::min(static_cast<float>(outHeight - 1), mMaxY + margin);
    // Refused warps leave every record in the working image's coordinates.
    if (x1 <= x0 || y1 <= y0)
        return false;
    const VTRect_<int> crop(x0, y0, static_cast<int>(x1 - x0 + 1), static_cast<int>(y1 - y0 + 1));
    if (direct) {
        // Only the crop of the full warp is kept, so only the crop is warped.
        const cv::Matx33d toCrop = Shift(-x0, -y0) * t;
        VTMatrix m;
        m.SetMat(cv::Mat(toCrop));
        VTTransform::VTWarpPerspective(image, out, &m, crop.width, crop.height, Interpolation(image), 0);
        if (out->empty())
            return false;
        // The warp's output is marked like its source, so later steps that ask IsBinaryImage go on
        // choosing nearest neighbour.
        out->SetBinaryImage(image->IsBinaryImage());
        if (image->IsBinaryImage())
            out->SetImagePixelFormat(IPF_BINARY8);
    } else {
        *out = VTMatrix(warped, crop, true);
    }

    // No failure can occur from here on, so corners, patterns, lists and transform all move into
    // out together.
    for (int i = 0; i < 4; ++i)
        outPoints[i] = Moved(mapped[i], x0, y0);
    // One matrix covers warp and crop, so patterns and extra lists must still be in the
    // coordinates of the image passed in.
    const cv::Matx33d toOut = Shift(-x0, -y0) * t;
    if (patterns)
        for (QRLocationPattern& p : *patterns) {
            const VTPoint_<float> c = Map(toOut, VTPoint_<float>(p.centerX, p.centerY));
            p.centerX = c.x;
            p.centerY = c.y;
        }
    if (extraLists)
        for (int k = 0; k < 2; ++k)
            for (VTPoint_<float>& p : extraLists[k])
                p = Map(toOut, p);
    Append(transform, toOut);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
