/*
 * Tells lines and specks from solid patches by walking outwards from one pixel over its
 * like-valued neighbours, giving up as soon as the walk spreads too widely.
 */
#include "classification/ConnectedComponentThin.h"

namespace veltrosan {
namespace kjq {

namespace {

struct QueuedPixel {
    int x;
    int y;
    int depth;
};

}  // namespace

bool IsConnectedComponentFromPointThin(const VTMatrix& image, const VTPoint_<int>& p)
{
    if (!image.isValidPoint(p.x, p.y))
        return false;
    static const int kOffsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const int stride = image.GetWidthStep();
    const unsigned char* pixels = image.data();
    const unsigned char value = pixels[p.y * stride + p.x];
    bool visited[7][7] = {};
    visited[3][3] = true;
    // Depth never exceeds 3 in the queue, and the window holds 49 pixels.
    QueuedPixel queue[49];
    int head = 0, tail = 0;
    queue[tail++] = {p.x, p.y, 0};
    int perDepth[3] = {0, 0, 0};
    while (head < tail) {
        const QueuedPixel q = queue[head++];
        // Depths 0 to 2 have all been expanded by now, so the structure ran on for three steps and
        // stayed narrow.
        if (q.depth > 2)
            return true;
        // In a solid patch the start's sixth like neighbour ends the walk; on a one-pixel line the
        // start queues two pixels and each of those one more.
        const int limit = q.depth == 0 ? 5 : 2;
        int queued = 0;
        for (const auto& offset : kOffsets) {
            const int x = q.x + offset[0], y = q.y + offset[1];
            const int wx = x - p.x + 3, wy = y - p.y + 3;
            if (wx < 0 || wx > 6 || wy < 0 || wy > 6 || visited[wy][wx])
                continue;
            if (!image.isValidPoint(x, y)) {
                visited[wy][wx] = true;
                continue;
            }
            if (pixels[y * stride + x] != value)
                continue;
            visited[wy][wx] = true;
            queue[tail++] = {x, y, q.depth + 1};
            if (++queued > limit)
                return false;
        }
        if (queued > 0 && ++perDepth[q.depth] > 3)
            return false;
    }
    // The component ran out before depth three: a speck, possibly the start pixel alone.
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
