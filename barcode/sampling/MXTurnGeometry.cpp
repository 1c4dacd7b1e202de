#include "sampling/MXTurnGeometry.h"

#include <algorithm>

#include "falvex/Avx2Usable.h"
#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

bool TurnGeometry::make(int width, int height, double turn)
{
    sourceWidth = -1;
    VTRef<VTMatrix> t = VTTransform::CalRotateTransformMat(width, height, turn, &w, &h);
    if (!t || t->empty() || w <= 0 || h <= 0)
        return false;
    // The inverse map, derived from the forward one as the warp derives it.
    forward = t->GetMat().clone();
    forwardMap.SetMat(forward);
    const cv::Mat& f = forward;
    m[0] = f.at<double>(0, 0), m[1] = f.at<double>(0, 1), m[2] = f.at<double>(0, 2);
    m[3] = f.at<double>(1, 0), m[4] = f.at<double>(1, 1), m[5] = f.at<double>(1, 2);
    double d = m[0] * m[4] - m[1] * m[3];
    d = d != 0 ? 1.0 / d : 0.0;
    const double a11 = m[4] * d;
    const double a22 = m[0] * d;
    m[0] = a11;
    m[1] *= -d;
    m[3] *= -d;
    m[4] = a22;
    const double b1 = -m[0] * m[2] - m[1] * m[5];
    const double b2 = -m[3] * m[2] - m[4] * m[5];
    m[2] = b1;
    m[5] = b2;
    dx.resize(static_cast<std::size_t>(w));
    dy.resize(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        dx[static_cast<std::size_t>(x)] = static_cast<int>(roundToLong(m[0] * x * 1024.0));
        dy[static_cast<std::size_t>(x)] = static_cast<int>(roundToLong(m[3] * x * 1024.0));
    }
    halfSteps = 0;
    evens = 0;
    evenOddDy.clear();
    for (HalfStepRows& kept : halfRows)
        kept.fraction = -1;
#if KIT_AVX2_TARGET
    // At +-60 degrees the source column moves by exactly half a pixel a
    // pixel and the row by less than one, always the same way (1 down, -1
    // up): two pixels share a column pair, and their rows are the same or
    // one apart. The row parts of the positions also lie as those of the
    // even pixels and those of the odd ones, in order.
    if (Avx2Usable() && w >= 2 && height < 1024) {
        int other = 0;
        int least = dy[1] - dy[0];
        int most = least;
        for (int x = 0; x < w; ++x)
            other |= dx[static_cast<std::size_t>(x)] - 512 * x;
        for (std::size_t x = 1; x < dy.size(); ++x) {
            least = std::min(least, dy[x] - dy[x - 1]);
            most = std::max(most, dy[x] - dy[x - 1]);
        }
        halfSteps = other != 0 ? 0 : least >= 0 && most < 1024 ? 1 : most <= 0 && least > -1024 ? -1 : 0;
        if (halfSteps != 0) {
            evens = (dy.size() + 1) / 2;
            evenOddDy.resize(dy.size());
            for (std::size_t i = 0; i < evens; ++i)
                evenOddDy[i] = dy[2 * i];
            for (std::size_t i = 0; 2 * i + 1 < dy.size(); ++i)
                evenOddDy[evens + i] = dy[2 * i + 1];
        }
    }
#endif
    sourceWidth = width;
    sourceHeight = height;
    degrees = turn;
    return true;
}

TurnGeometry* KeptTurns::find(int width, int height, double degrees)
{
    for (int k = 0; k < 2; ++k)
        if (turns[k].isFor(width, height, degrees)) {
            newest = k;
            return &turns[k];
        }
    // The turn used longer ago gives way.
    newest = 1 - newest;
    return turns[newest].make(width, height, degrees) ? &turns[newest] : nullptr;
}

}  // namespace kjq
}  // namespace veltrosan
