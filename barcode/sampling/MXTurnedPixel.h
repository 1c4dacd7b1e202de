#pragma once

#include <cstddef>

namespace veltrosan {
namespace kjq {

// The source image a turn reads, with the sizes its pixels are tested against.
struct TurnSource {
    const unsigned char* base;
    std::ptrdiff_t step;
    int width;
    int height;
    // Its columns as rows, for half-step turns; else null.
    const unsigned char* columns;
    std::ptrdiff_t columnStep;
};

// One output pixel of a row whose origin lies at (x0, y0) in 1/1024 pixel
// plus half of 1/32: one whose source square lies wholly outside the image
// is white. The warp's 32 * t rounded at 2^15 is t rounded at 2^10, and t
// never exceeds 255 * 2^10. Inline here: the plain and the half-step rows
// call it a pixel at a time.
inline void turnedPixel(const TurnSource& source, const int* dx, const int* dy, int x0, int y0, int x,
                        unsigned char* row)
{
    // Arithmetic shifts: positions left of or above the image round down as well.
    const int fx = (x0 + dx[x]) >> 5;
    const int fy = (y0 + dy[x]) >> 5;
    const int sx = fx >> 5;
    const int sy = fy >> 5;
    const int ax = fx & 31;
    const int ay = fy & 31;
    const int sw = source.width;
    const int sh = source.height;
    int v0, v1, v2, v3;
    if (static_cast<unsigned>(sx) < static_cast<unsigned>(sw - 1) &&
        static_cast<unsigned>(sy) < static_cast<unsigned>(sh - 1)) {
        const unsigned char* p = source.base + static_cast<std::ptrdiff_t>(sy) * source.step + sx;
        v0 = p[0], v1 = p[1], v2 = p[source.step], v3 = p[source.step + 1];
    } else {
        if (sx >= sw || sx + 1 < 0 || sy >= sh || sy + 1 < 0) {
            row[x] = 255;
            return;
        }
        const auto pixel = [&](int px, int py) -> int {
            return px >= 0 && py >= 0 && px < sw && py < sh ? source.base[py * source.step + px] : 255;
        };
        v0 = pixel(sx, sy), v1 = pixel(sx + 1, sy), v2 = pixel(sx, sy + 1), v3 = pixel(sx + 1, sy + 1);
    }
    const int t = (32 - ay) * ((32 - ax) * v0 + ax * v1) + ay * ((32 - ax) * v2 + ax * v3);
    row[x] = static_cast<unsigned char>((t + 512) >> 10);
}

}  // namespace kjq
}  // namespace veltrosan
