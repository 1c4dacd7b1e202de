/*
 * Samples a zone with lines along its bars, marks those that meet no ink, and looks outwards from
 * a given point for the nearest wide run of blank lines on either side. The zone is then narrowed
 * to what lies between those runs. Its vertices change only in the last step, so a false result
 * leaves it as it was.
 */
#include "sections/ZoneBlankBands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veltrosan {
namespace kjq {

namespace {

// Modules of the widest element a PDF417 or MicroPDF417 row holds, plus one.
constexpr float kWiderThanAnyElement = 7.0f;

// Stays in floats, so that rounding happens once, at the pixel read or the final vertex.
VTPoint_<float> Along(const VTPoint_<int>& a, const VTPoint_<int>& b, float t)
{
    return VTPoint_<float>(static_cast<float>(a.x) + t * static_cast<float>(b.x - a.x),
                           static_cast<float>(a.y) + t * static_cast<float>(b.y - a.y));
}

VTPoint_<int> Rounded(const VTPoint_<float>& p)
{
    return VTPoint_<int>(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

// Whether no pixel of the segment p-q is ink; false where it leaves the image.
bool Blank(const cv::Mat& bin, const VTPoint_<float>& p, const VTPoint_<float>& q)
{
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    // Rounding up keeps samples no more than a pixel apart, both ends included; a segment of no
    // length still tests its one pixel.
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const int x = static_cast<int>(std::lround(p.x + t * (q.x - p.x)));
        const int y = static_cast<int>(std::lround(p.y + t * (q.y - p.y)));
        if (x < 0 || y < 0 || x >= bin.cols || y >= bin.rows || bin.ptr<unsigned char>(y)[x] == 255)
            return false;
    }
    return true;
}

}  // namespace

bool CutAtBlankBands(KJQ_CodeArea& zone, const VTMatrix* binary, const VTPoint_<int>& keep)
{
    if (!binary || binary->empty() || zone.moduleSize < 1.0f)
        return false;
    const cv::Mat& bin = binary->GetMat();
    VTPoint_<int> v[4];
    zone.GetVertices(v, 4);
    // Lines from edge 0 (v0 to v1) to edge 2 (v3 to v2) run along the bars,
    // a pixel apart.
    const float width = std::max(std::hypot(static_cast<float>(v[1].x - v[0].x), static_cast<float>(v[1].y - v[0].y)),
                                 std::hypot(static_cast<float>(v[2].x - v[3].x), static_cast<float>(v[2].y - v[3].y)));
    const int steps = static_cast<int>(std::ceil(width));
    const float band = kWiderThanAnyElement * zone.moduleSize;
    // At module size 3 the band is 21 pixels, so a zone of fewer than 42 steps is left alone.
    if (steps < 2 || static_cast<float>(steps) < 2 * band)
        return false;
    std::vector<bool> blank(static_cast<std::size_t>(steps + 1));
    for (int k = 0; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        blank[static_cast<std::size_t>(k)] = Blank(bin, Along(v[0], v[1], t), Along(v[3], v[2], t));
    }
    // Where keep lies across the zone: the line through it nearest.
    const VTPoint_<float> m0 = Along(v[0], v[3], 0.5f), m1 = Along(v[1], v[2], 0.5f);
    const float dx = m1.x - m0.x, dy = m1.y - m0.y;
    const float span = dx * dx + dy * dy;
    if (span <= 0.0f)
        return false;
    // Projects keep on the line joining the middles of sides 3-0 and 1-2, where u runs from 0 to
    // 1; the clamp below moves a point outside the zone to its nearest end line.
    const float u = ((static_cast<float>(keep.x) - m0.x) * dx + (static_cast<float>(keep.y) - m0.y) * dy) / span;
    const int at = std::min(steps, std::max(0, static_cast<int>(std::lround(u * static_cast<float>(steps)))));
    const float pixel = width / static_cast<float>(steps);
    // The blank runs as wide as the band nearest keep on either side.
    int from = 0, to = steps;
    for (int k = at, run = 0; k >= 0; --k) {
        run = blank[static_cast<std::size_t>(k)] ? run + 1 : 0;
        if (static_cast<float>(run) * pixel >= band) {
            while (k + run <= at && blank[static_cast<std::size_t>(k + run)])
                ++run;
            from = k + run;
            break;
        }
    }
    for (int k = at, run = 0; k <= steps; ++k) {
        run = blank[static_cast<std::size_t>(k)] ? run + 1 : 0;
        if (static_cast<float>(run) * pixel >= band) {
            to = k - run;
            break;
        }
    }
    // Uncut on both sides means no band was found. When keep lies deep inside a band, from ends
    // one line above it and to one below, so nothing would remain to keep.
    if ((from == 0 && to == steps) || to <= from)
        return false;
    const float a = static_cast<float>(from) / static_cast<float>(steps);
    const float b = static_cast<float>(to) / static_cast<float>(steps);
    // The same two shares cut both edges, and the vertex order stays, so sides 1 and 3 still run
    // along the bars.
    const VTPoint_<int> cut[4] = {Rounded(Along(v[0], v[1], a)), Rounded(Along(v[0], v[1], b)),
                                  Rounded(Along(v[3], v[2], b)), Rounded(Along(v[3], v[2], a))};
    zone.SetVertices(cut);
    zone.angle = zone.GetOrientationAngle();
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
