#include "sampling/MXTurnedBands.h"

#include <algorithm>
#include <cmath>

#include "falvex/VTTransform.h"

namespace veltrosan {
namespace kjq {

bool TurnedBands(const VTMatrix& grey, double degrees, const std::vector<std::pair<int, int>>& bands,
                 const std::vector<int>& leftSpan, const std::vector<int>& rightSpan, VTMatrix& turned,
                 VTMatrix& rotation)
{
    const cv::Mat& src = grey.GetMat();
    int w = 0;
    int h = 0;
    VTRef<VTMatrix> t = VTTransform::CalRotateTransformMat(&grey, degrees, &w, &h);
    if (!t || t->empty() || w <= 0 || h <= 0 || src.type() != CV_8UC1)
        return false;
    // The inverse map, derived from the forward one as the warp derives it.
    const cv::Mat& f = t->GetMat();
    double m[6] = {f.at<double>(0, 0), f.at<double>(0, 1), f.at<double>(0, 2),
                   f.at<double>(1, 0), f.at<double>(1, 1), f.at<double>(1, 2)};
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
    std::vector<int> dx(static_cast<std::size_t>(w));
    std::vector<int> dy(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        dx[static_cast<std::size_t>(x)] = static_cast<int>(std::lrint(m[0] * x * 1024.0));
        dy[static_cast<std::size_t>(x)] = static_cast<int>(std::lrint(m[3] * x * 1024.0));
    }
    const int sw = src.cols;
    const int sh = src.rows;
    const auto pixel = [&](int x, int y) -> int {
        return x >= 0 && y >= 0 && x < sw && y < sh ? src.ptr<unsigned char>(y)[x] : 255;
    };
    const unsigned char* base = src.data;
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(src.step[0]);
    cv::Mat out(h, w, CV_8UC1, cv::Scalar(255));
    for (const auto& band : bands) {
        for (int y = std::max(0, band.first); y < std::min(h, band.second); ++y) {
            const int x0 = static_cast<int>(std::lrint((m[1] * y + m[2]) * 1024.0)) + 16;
            const int y0 = static_cast<int>(std::lrint((m[4] * y + m[5]) * 1024.0)) + 16;
            unsigned char* row = out.ptr<unsigned char>(y);
            int from = 0;
            int to = w;
            if (static_cast<int>(leftSpan.size()) == h && static_cast<int>(rightSpan.size()) == h) {
                const std::size_t below = static_cast<std::size_t>(y);
                const std::size_t above = static_cast<std::size_t>(std::max(0, y - 1));
                from = std::max(0, std::min(leftSpan[below], leftSpan[above]) + 1);
                to = std::min(w, std::max(rightSpan[below], rightSpan[above]));
            }
            const int* rowDx = dx.data();
            const int* rowDy = dy.data();
            for (int x = from; x < to; ++x) {
                // Arithmetic shifts: positions left of or above the image
                // round down as well.
                const int fx = (x0 + rowDx[x]) >> 5;
                const int fy = (y0 + rowDy[x]) >> 5;
                const int sx = fx >> 5;
                const int sy = fy >> 5;
                const int ax = fx & 31;
                const int ay = fy & 31;
                int v0, v1, v2, v3;
                if (static_cast<unsigned>(sx) < static_cast<unsigned>(sw - 1) &&
                    static_cast<unsigned>(sy) < static_cast<unsigned>(sh - 1)) {
                    const unsigned char* p = base + static_cast<std::ptrdiff_t>(sy) * step + sx;
                    v0 = p[0], v1 = p[1], v2 = p[step], v3 = p[step + 1];
                } else {
                    if (sx >= sw || sx + 1 < 0 || sy >= sh || sy + 1 < 0)
                        continue;
                    v0 = pixel(sx, sy), v1 = pixel(sx + 1, sy), v2 = pixel(sx, sy + 1), v3 = pixel(sx + 1, sy + 1);
                }
                // The warp's 32 * t rounded at 2^15 is t rounded at 2^10,
                // and t never exceeds 255 * 2^10.
                const int t = (32 - ay) * ((32 - ax) * v0 + ax * v1) + ay * ((32 - ax) * v2 + ax * v3);
                row[x] = static_cast<unsigned char>((t + 512) >> 10);
            }
        }
    }
    turned.SetMat(out);
    rotation.SetMat(f.clone());
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
