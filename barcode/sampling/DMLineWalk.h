#pragma once

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include <opencv2/core.hpp>

namespace veltrosan {
namespace kjq {

// The Bresenham walk the DataMatrix samplers count colour changes with, from
// (x0, y0) to (x1, y1), both inside the image: visit(dark) for each pixel
// along the major axis. includeEnd visits the end pixel as well (and keeps
// walking once the minor coordinate is done); otherwise the walk stops
// before the end pixel, or as soon as the minor coordinate would pass its
// end. False when the minor coordinate left the image.
template <typename Visit>
bool WalkDMLine(const cv::Mat& m, int x0, int y0, int x1, int y1, bool includeEnd, Visit&& visit)
{
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    const int majorExtent = steep ? m.rows : m.cols;
    const int minorExtent = steep ? m.cols : m.rows;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int error = static_cast<int>(std::floor(-dx / 2.0));
    const int xstep = x0 < x1 ? 1 : -1, ystep = y0 < y1 ? 1 : -1;
    int end;
    if (includeEnd)
        end = xstep > 0 ? std::min(x1 + 1, majorExtent) : std::max(x1, 1) - 1;
    else
        end = xstep > 0 ? std::min(x1, majorExtent) : std::max(x1, 0);
    // The pixel follows the walk by offsets, so no row address is worked out
    // per step.
    const unsigned char* const data = m.data;
    const std::ptrdiff_t pixel = m.channels();
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(m.step[0]);
    const std::ptrdiff_t majorStep = xstep * (steep ? row : pixel);
    const std::ptrdiff_t minorStep = ystep * (steep ? pixel : row);
    std::ptrdiff_t at = steep ? x0 * row + y0 * pixel : y0 * row + x0 * pixel;
    for (int x = x0, y = y0; x != end; x += xstep, at += majorStep) {
        visit(data[at] == 255);
        error += dy;
        if (error > 0) {
            if (y == y1) {
                if (!includeEnd)
                    return true;
                continue;
            }
            y += ystep;
            at += minorStep;
            error -= dx;
            if (y < 0 || y >= minorExtent)
                return false;
        }
    }
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
