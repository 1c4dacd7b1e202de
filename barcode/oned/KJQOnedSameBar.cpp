// Whether a line between two points stays on one bar of the zone's bar image.
#include <cstddef>
#include <cstdlib>

#include "falvex/VTMatrix.h"
#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/VTLineSteps.h"

namespace veltrosan {
namespace kjq {

namespace {

// The pixels off the bar a line of this many pixels may have: a tenth of
// them. The count off the bar is whole, and past a tenth exactly when past
// the tenth's whole part.
int OffBarAllowance(int pixels)
{
    return static_cast<int>(0.1f * static_cast<float>(pixels));
}

// LineStaysOnBar's walk for a slanted line with both ends inside the image:
// VTLineSteps' steps taken on a pointer to the pixel, its x kept beside it
// for the looks beside the pixels off the bar, which only a Lenient walk
// takes.
template <bool Lenient>
bool InsideLineStaysOnBar(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b)
{
    const ptrdiff_t stride = static_cast<ptrdiff_t>(mat.step[0]);
    const int cols = mat.cols;
    const int adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    const bool majorIsX = adx >= ady;
    const int major = majorIsX ? adx : ady, minor = majorIsX ? ady : adx;
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const ptrdiff_t along = majorIsX ? sx : sy * stride, across = majorIsX ? sy * stride : sx;
    const int xAlong = majorIsX ? sx : 0, xAcross = majorIsX ? 0 : sx;
    const unsigned char* pixel = mat.ptr<unsigned char>(a.y) + a.x;
    const int allowed = OffBarAllowance(major + 1);
    int x = a.x;
    int previousX = a.x;
    int error = 2 * minor - major;
    int off = 0;
    for (int i = 0;; ++i) {
        if (*pixel != 255) {
            bool forgiven = false;
            if constexpr (Lenient)
                forgiven = i > 0 && ((x > 0 && pixel[-1] == 255 && std::abs(x - 1 - previousX) <= 1) ||
                                     (x + 1 < cols && pixel[1] == 255 && std::abs(x + 1 - previousX) <= 1));
            if (!forgiven && ++off > allowed)
                return false;
        }
        if (i == major)
            return true;
        if constexpr (Lenient)
            previousX = x;
        if (error > 0) {
            pixel += across;
            if constexpr (Lenient)
                x += xAcross;
            error -= 2 * major;
        }
        pixel += along;
        if constexpr (Lenient)
            x += xAlong;
        error += 2 * minor;
    }
}

// IsSameBar's walk over an image of bars (255). The line's pixels all lie
// within the box of its ends, so where both ends lie inside the image
// (Inside) they are read without bounds tests; a forgiving look beside a
// pixel still tests its own.
template <bool Inside>
bool LineStaysOnBar(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient)
{
    const unsigned char* data = mat.data;
    const size_t stride = mat.step[0];
    const int cols = mat.cols, rows = mat.rows;
    auto isBar = [=](int x, int y) {
        return x >= 0 && x < cols && y >= 0 && y < rows && data[static_cast<size_t>(y) * stride + x] == 255;
    };
    // Asked for every unit pair the alignment compares, mostly of rows far
    // apart: the line's pixels (one a step along its longer axis, Bresenham,
    // ending on b) are walked as they are checked, and the count of pixels
    // off the bar, which only grows, decides once past its tolerance.
    // A line down one column, as between the rows of an upright symbol,
    // steps its y alone: each pixel beside it lies one off the one before.
    if (a.x == b.x) {
        const int x = a.x;
        const int steps = std::abs(b.y - a.y);
        const int sy = a.y < b.y ? 1 : -1;
        const int allowed = OffBarAllowance(steps + 1);
        int off = 0;
        for (int i = 0, y = a.y; i <= steps; ++i, y += sy) {
            const bool bar = Inside ? data[static_cast<size_t>(y) * stride + x] == 255 : isBar(x, y);
            if (!bar) {
                const bool forgiven = lenient && i > 0 && (isBar(x - 1, y) || isBar(x + 1, y));
                if (!forgiven && ++off > allowed)
                    return false;
            }
        }
        return true;
    }
    if (Inside)
        return lenient ? InsideLineStaysOnBar<true>(mat, a, b) : InsideLineStaysOnBar<false>(mat, a, b);
    VTLineSteps line(a, b);
    const int allowed = OffBarAllowance(line.Steps() + 1);
    int previousX = a.x;
    int off = 0;
    for (int i = 0; i <= line.Steps(); ++i, line.Advance()) {
        const int x = line.Point().x, y = line.Point().y;
        const bool bar = Inside ? data[static_cast<size_t>(y) * stride + x] == 255 : isBar(x, y);
        if (!bar) {
            const bool forgiven = lenient && i > 0 &&
                                  ((isBar(x - 1, y) && std::abs(x - 1 - previousX) <= 1) ||
                                   (isBar(x + 1, y) && std::abs(x + 1 - previousX) <= 1));
            if (!forgiven && ++off > allowed)
                return false;
        }
        previousX = x;
    }
    return true;
}

}  // namespace

const cv::Mat* KJQOnedDecoderBase::BarImage() const
{
    const VTMatrix* image = GetCodeAreaBinImage();
    return image == nullptr || image->empty() ? nullptr : &image->GetMat();
}

bool KJQOnedDecoderBase::IsSameBar(const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient) const
{
    const cv::Mat* mat = BarImage();
    return mat != nullptr && IsSameBarOn(*mat, a, b, lenient);
}

bool KJQOnedDecoderBase::IsSameBarOn(const cv::Mat& mat, const VTPoint_<int>& a, const VTPoint_<int>& b, bool lenient)
{
    const auto inside = [&mat](const VTPoint_<int>& p) {
        return p.x >= 0 && p.x < mat.cols && p.y >= 0 && p.y < mat.rows;
    };
    return inside(a) && inside(b) ? LineStaysOnBar<true>(mat, a, b, lenient)
                                  : LineStaysOnBar<false>(mat, a, b, lenient);
}

}  // namespace kjq
}  // namespace veltrosan
