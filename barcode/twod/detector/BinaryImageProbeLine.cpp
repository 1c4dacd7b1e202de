/*
 * Walks a line pixel by pixel and, in the same pass, groups the pixels into runs of one colour
 * whose indices point into the pixel list.
 */
#include "twod/detector/BinaryImageProbeLine.h"

#include <algorithm>
#include <cstdlib>

namespace zxing {
namespace qrcode {

VT_BinaryImageProbeLine::VT_BinaryImageProbeLine(const ParameterObject& parameters, int /*mode*/)
{
    // A null or empty image, like a start point outside the image, leaves both lists empty and the
    // first colour at 0.
    const veltrosan::VTMatrix* image = parameters.image;
    if (image == nullptr || image->empty())
        return;
    const cv::Mat& mat = image->GetMat();
    int x = parameters.start.x, y = parameters.start.y;
    const int x1 = parameters.end.x, y1 = parameters.end.y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    m_pixels.reserve(static_cast<size_t>(std::max(dx, -dy) + 1));
    // Bresenham; pixels outside the image end the line.
    for (;;) {
        if (x < 0 || y < 0 || x >= mat.cols || y >= mat.rows)
            break;
        const int colour = mat.ptr<unsigned char>(y)[x] != 0 ? 255 : 0;
        const int n = static_cast<int>(m_pixels.size());
        m_pixels.emplace_back(x, y);
        if (m_segments.empty() || m_segments.back().colour != colour) {
            SegmentInfo run;
            run.index = static_cast<int>(m_segments.size());
            run.startPixelIndex = n;
            run.startX = x;
            run.startY = y;
            run.colour = colour;
            m_segments.push_back(run);
        }
        SegmentInfo& run = m_segments.back();
        ++run.length;
        run.endPixelIndex = n;
        run.endX = x;
        run.endY = y;
        if (x == x1 && y == y1)
            break;
        // dy is negative, so err balances the steps of both axes, and one pass may take both. From
        // (0, 0) to (3, 1) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (!m_segments.empty())
        m_firstColour = m_segments.front().colour;
}

}  // namespace qrcode
}  // namespace zxing
