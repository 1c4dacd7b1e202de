/*
 * Finds the four borders of a symbol and works out how to straighten or crop the image to them.
 * canCorrectImage drives this: checkAngle measures a tilt for each side from the grey image, start
 * lines with those tilts are laid around the centre, and moveLineToBorder walks each one outwards
 * over the binary image, where dark pixels are 255. The crossings of the moved lines give a
 * perspective map or, with no tilt, a plain rectangle. Tilts are whole degrees from -m to m, and
 * entry i of a strengths table stands for tilt i - m.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "falvex/VTLineSegmentAlgorithm.h"
#include "falvex/VTTransform.h"
#include "ostrune/MathUtils.h"
#include "ostrune/PerThread.h"
#include "ostrune/VTLineSegmentEnhanced.h"
#include "falvex/Avx2Usable.h"
#include "sampling/MXLinePixels.h"
#include "sampling/MXMovedLines.h"
#include "sampling/MXSampler.h"
#include "sampling/MXTiltLayout.h"
#include "sampling/MXTiltLines.h"
#include "sampling/MXTurnedBands.h"

namespace veltrosan {
namespace kjq {

namespace {

const double kPi = 3.1415926;

// Thousandths of the tangent of 0..5 degrees.
const int kTangents[6] = {0, 17, 35, 52, 70, 87};

// The offsets a border search read and their values.
struct ProbeValues {
    std::vector<std::pair<int, int>> values;
};

// x of the edge from a to b at row y.
float edgeX(const VTPoint_<float>& a, const VTPoint_<float>& b, int y)
{
    // A level edge would divide by zero, so its first end stands in. Rows beyond the edge's ends
    // are extrapolated, not clamped.
    if (b.y == a.y)
        return a.x;
    return a.x + (static_cast<float>(y) - a.y) * (b.x - a.x) / (b.y - a.y);
}

// Ends of a start line of the given tilt through p across the whole image.
void tiltedLine(VTPoint_<int> line[2], bool horizontal, float px, float py, int tilt, int width, int height)
{
    // Both kinds of line turn the same way: a positive tilt lowers the right end of a level line
    // and moves the bottom end of an upright one to the left. At 5 degrees, an end 100 pixels from
    // p shifts by about 8.7.
    const double t = std::tan(tilt * kPi / 180.0);
    if (horizontal) {
        line[0] = VTPoint_<int>(0, MathUtils::round(static_cast<float>(py + (0 - px) * t)));
        line[1] = VTPoint_<int>(width - 1, MathUtils::round(static_cast<float>(py + (width - 1 - px) * t)));
    } else {
        line[0] = VTPoint_<int>(MathUtils::round(static_cast<float>(px - (0 - py) * t)), 0);
        line[1] = VTPoint_<int>(MathUtils::round(static_cast<float>(px - (height - 1 - py) * t)), height - 1);
    }
}

}  // namespace

// Cuts the width into runs of columns over which each tilted line stays on one row. A line of tilt
// i is a staircase of length[i] level pieces, with row offsets going from half[i] down to
// -half[i]. The nodes merge the stairs of tilts 0 to m, so that one walk along them serves all. m
// must not exceed 5, the last index of the arrays.
void MXSampler::calSegmentInfo(std::vector<SegNode>& nodes, int half[6], int steps[6], int width, int m)
{
    int length[6];
    length[0] = 1;
    steps[0] = width;
    half[0] = 0;
    for (int i = 1; i < 6; ++i) {
        // The rise over half the width. A width of 200 gives tilt 1 a rise of 1, so 3 pieces of 66
        // columns, and tilt 2 a rise of 3, so 7 pieces of 28.
        const int c = width * kTangents[i] / 2000;
        // Two pieces more than the tilt before at least, so that tilts still differ on a narrow
        // image. The count stays odd, which puts the middle piece at offset 0.
        length[i] = std::max(2 * c + 1, length[i - 1] + 2);
        steps[i] = width / length[i];
        half[i] = length[i] / 2;
    }
    std::vector<std::pair<int, int>> breaks;
    breaks.reserve(static_cast<std::size_t>(std::accumulate(length, length + std::min(6, std::max(0, m + 1)), 0)));
    for (int i = 0; i <= m; ++i)
        for (int j = 1; j <= length[i]; ++j)
            breaks.emplace_back(j * width / length[i], i);
    std::sort(breaks.begin(), breaks.end());
    nodes.assign(breaks.size(), SegNode());
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        nodes[k].x = breaks[k].first;
        if (k == 0) {
            for (int i = 0; i <= m; ++i)
                nodes[0].offsets[i] = half[i];
        } else {
            // Only the tilt whose piece ended at the previous node drops by one row. With a width
            // of 200, tilt 1 has offsets 1, 0 and -1 up to x = 66, 133 and 200. Breaks at the same
            // x make nodes that span no columns.
            std::copy(nodes[k - 1].offsets, nodes[k - 1].offsets + 6, nodes[k].offsets);
            --nodes[k].offsets[breaks[k - 1].second];
        }
    }
}

void MXSampler::getDiffLine(const VTMatrix& image, int centreY, float spacing, const std::vector<SegNode>& nodes,
                            const std::vector<int>& leftSpan, const std::vector<int>& rightSpan,
                            EdgeSlots& strengths, EdgeSlots& rows, int m, int mode)
{
    // Unlike checkAngle, this builds its layout and tables for the one call, and it asks for the
    // rows as well as the strengths.
    DiffTables tables;
    diffLines(diffLayout(nodes, image.cols(), m, !Avx2Usable()), image, centreY, spacing, leftSpan, rightSpan,
              strengths, &rows, m, mode, tables);
}

int MXSampler::chooseTilt(const EdgeSlots& strengths, int m)
{
    if (strengths.size() != static_cast<std::size_t>(2 * m + 1))
        return 0;
    // How many of a side's ten strengths exceed those in the same slots of
    // another, four slots a compare where SSE2 runs.
    using Slots = std::array<std::array<int, 5>, 2>;
    const auto stronger = [](const Slots& s, const Slots& than) {
        int count = 0;
        for (std::size_t p = 0; p < 2; ++p) {
            std::size_t j = 0;
#if defined(__SSE2__)
            const __m128i greater =
                _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s[p].data())),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(than[p].data())));
            // The mask's bits counted from sixteen four-bit counts.
            const unsigned mask = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(greater)));
            // A mask of 1011 is 11, so the shift is 44 bits and the count read is 3.
            count += static_cast<int>((0x4332322132212110ull >> (4 * mask)) & 15);
            j = 4;
#endif
            // Takes the fifth slot after the vector compare, or all five without it, so the count
            // is the same either way.
            for (; j < 5; ++j)
                count += s[p][j] > than[p][j] ? 1 : 0;
        }
        return count;
    };
    const Slots none{};
    const Slots* best = &none;
    int tilt = 0;
    for (int k = 0; k <= 2 * m; ++k) {
        // Starts at tilt 0, goes up to m and then from -m to -1: for m = 2 the order is 0, 1, 2,
        // -2, -1. The order matters, because a later tilt has to beat the best so far.
        const int i = (k + m) % (2 * m + 1);
        const auto& s = strengths[static_cast<std::size_t>(i)];
        // At least six of the ten slots must be stronger, so a tie keeps the earlier tilt. The
        // first comparison is with zeros; if no tilt passes, the answer is 0.
        if (stronger(s, *best) > 5) {
            best = &s;
            tilt = i - m;
        }
    }
    return tilt;
}

// Gives for each row of a turned image the columns that the source image covers. p0 to p3 are the
// turned corners, clockwise from the source's top left.
void MXSampler::getImgArea(std::vector<int>& leftSpan, std::vector<int>& rightSpan, const VTPoint_<float>& p0,
                           const VTPoint_<float>& p1, const VTPoint_<float>& p2, const VTPoint_<float>& p3,
                           int angle, int height)
{
    leftSpan.assign(static_cast<std::size_t>(std::max(0, height)), static_cast<int>(p0.x));
    rightSpan.assign(static_cast<std::size_t>(std::max(0, height)), static_cast<int>(p1.x));
    if (angle == 0)
        return;
    for (int y = 0; y < height; ++y) {
        float left = 0.0f;
        float right = 0.0f;
        const float fy = static_cast<float>(y);
        // A positive angle puts p1 at the top, p0 at the left and p2 at the right; a negative one
        // puts p0 at the top, p3 at the left and p1 at the right. Each border changes edge at the
        // row of its outermost corner.
        if (angle > 0) {
            left = fy < p0.y ? edgeX(p0, p1, y) : edgeX(p0, p3, y);
            right = fy < p2.y ? edgeX(p1, p2, y) : edgeX(p3, p2, y);
        } else {
            left = fy < p3.y ? edgeX(p0, p3, y) : edgeX(p3, p2, y);
            right = fy < p1.y ? edgeX(p0, p1, y) : edgeX(p1, p2, y);
        }
        // One column inwards on both sides, so that the cut to whole numbers does not reach past
        // the slanted edge.
        leftSpan[static_cast<std::size_t>(y)] = static_cast<int>(left) + 1;
        rightSpan[static_cast<std::size_t>(y)] = static_cast<int>(right) - 1;
    }
}

void MXSampler::checkAngle(const VTMatrix& grey, const VTPoint_<int>& centre, float colPitch, float rowPitch,
                           int& top, int& bottom, int& left, int& right, int maxAngle) const
{
    const int m = std::min(5, std::max(0, maxAngle));
    // Distance between neighbouring slanted lines of modules, where each row is shifted by half a
    // column against the next. Pitches of 8 and 7 give 112 / sqrt(260), about 6.9. It takes the
    // place of rowPitch in the turned images.
    const float g = 2.0f * colPitch * rowPitch / std::sqrt(colPitch * colPitch + 4.0f * rowPitch * rowPitch);
    int sides[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    const int w = grey.cols();
    const int h = grey.rows();
    TiltGeometry& geometry = PerThread<TiltGeometry>();
    DiffTables& tables = PerThread<DiffTables>();
    // Each side's search refills them.
    EdgeSlots strengths;
    // The upright image is read in whole rows.
    const std::vector<int> whole;
    bool turnedBefore = false;
    for (int pass = 0; pass < 3; ++pass) {
        const VTMatrix* img = &grey;
        VTMatrix turned;
        VTPoint_<int> c = centre;
        const std::vector<int>* leftSpan = &whole;
        const std::vector<int>* rightSpan = &whole;
        if (pass > 0) {
            const double degrees = pass == 1 ? 60.0 : -60.0;
            // The turned centre and size first: they place the two bands.
            int tw = 0;
            int th = 0;
            // The map of the turn the bands below are made from.
            const VTMatrix* forward = TurnedMap(w, h, degrees, tw, th);
            // A turn that fails leaves its two tilts at 0, and the averages at the end still
            // include them.
            if (!forward)
                continue;
            VTTransform::CalRotatePt(centre, c, forward);
            std::vector<std::pair<int, int>> bands;
            for (int mode : {1, 2}) {
                int start = 0;
                int count = 0;
                diffBand(mode, c.y, g, th, start, count);
                bands.emplace_back(start, start + count);
            }
            // The spans depend on the turn and the image size alone.
            TiltGeometry::KeptSpans& spans = geometry.spans[pass - 1];
            if (spans.width != w || spans.height != h) {
                // No image has this width, so the kept spans match nothing until both lists are
                // complete, even if filling them throws.
                spans.width = -1;
                VTPoint_<float> p[4] = {{0.0f, 0.0f},
                                        {static_cast<float>(w - 1), 0.0f},
                                        {static_cast<float>(w - 1), static_cast<float>(h - 1)},
                                        {0.0f, static_cast<float>(h - 1)}};
                for (auto& q : p)
                    VTTransform::CalRotatePt(q, q, forward);
                getImgArea(spans.left, spans.right, p[0], p[1], p[2], p[3], pass == 1 ? 60 : -60, th);
                spans.width = w;
                spans.height = h;
            }
            leftSpan = &spans.left;
            rightSpan = &spans.right;
            // The second turn reads the same grey image as the first.
            const bool sameSource = turnedBefore;
            turnedBefore = true;
            if (!TurnedBands(grey, degrees, bands, *leftSpan, *rightSpan, turned, sameSource) || turned.empty())
                continue;
            img = &turned;
        }
        // The two turns give images of one width, which share a layout.
        const DiffLayout& layout = geometry.layout(img->cols(), m);
        const float spacing = pass == 0 ? rowPitch : g;
        for (int side = 0; side < 2; ++side) {
            const int mode = pass == 0 ? (side == 0 ? 3 : 4) : (side == 0 ? 1 : 2);
            diffLines(layout, *img, c.y, spacing, *leftSpan, *rightSpan, strengths, nullptr, m, mode, tables);
            sides[pass][side] = chooseTilt(strengths, m);
        }
    }
    top = sides[0][0];
    bottom = sides[0][1];
    // Each upright side is seen once in either turn, as the first side of one and the second of
    // the other. Halving cuts towards zero: tilts of 1 and 2 give 1, and 1 and 0 give 0.
    left = (sides[2][0] + sides[1][1]) / 2;
    right = (sides[2][1] + sides[1][0]) / 2;
}

int MXSampler::getLinePixVal(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    return pixelValue(binary, linePixels(binary, line));
}

float MXSampler::getWhiteLength(const VTMatrix& binary, const VTPoint_<int> line[2])
{
    return whiteLength(binary, linePixels(binary, line));
}

int MXSampler::calBlackSegment(const VTMatrix& binary, const VTPoint_<int> line[2], float pitch)
{
    return blackSegments(binary, linePixels(binary, line), pitch);
}

// Moves line outwards in steps of n until it lies just past the dark modules. On false, line stays
// where the search ended rather than returning to its start.
bool MXSampler::moveLineToBorder(const VTMatrix& binary, VTPoint_<int> line[2], int side, int step, int maxDistance,
                                 float otherPitch)
{
    const int w = binary.cols();
    const int h = binary.rows();
    // The number of pixels after which the whole line has left the image. A line going up with
    // ends at rows 40 and 42 has room 43.
    int room = 0;
    switch (side) {
    case 0: room = std::max(line[0].y, line[1].y) + 1; break;
    case 1: room = h - std::min(line[0].y, line[1].y); break;
    case 2: room = std::max(line[0].x, line[1].x) + 1; break;
    default: room = w - std::min(line[0].x, line[1].x); break;
    }
    // A step of 0 would never advance and the loop would not end.
    const int n = std::max(1, step);
    // A quarter of a step's worth of dark pixels: for n = 8 it is 510, or two pixels of 255. Lines
    // below it count as light.
    const int threshold = (255 * n) >> 2;
    const int farLimit = maxDistance * 11 / 10;
    // Every probe is the start line moved by a whole number of pixels, and
    // the probes ahead of one step are the lines of the next: each offset is
    // read once.
    MovedLines probes(binary, line, side);
    // The few offsets read so far and their values. A value is only
    // compared with the threshold: it is summed until it passes it. The
    // list is a thread's, kept for its next search.
    std::vector<std::pair<int, int>>& values = PerThread<ProbeValues>().values;
    values.clear();
    const auto valueAt = [&](int offset) {
        for (const auto& known : values)
            if (known.first == offset)
                return known.second;
        const int v = probes.value(offset, threshold);
        values.emplace_back(offset, v);
        return v;
    };
    int at = 0;  // the offset of line
    int moved = n;
    for (;;) {
        if (moved >= room) {
            // A full step would leave the image, so the remaining pixels are tried singly. With
            // room 43 and n = 8 the line stands at 40, and 42 % 8 = 2 tries reach 42, the last
            // offset inside.
            const int tries = (room - 1) % n;
            for (int k = 0; k < tries; ++k) {
                shiftLine(line, side, 1);
                if (valueAt(++at) < threshold)
                    return true;
            }
            return false;
        }
        shiftLine(line, side, n);
        at += n;
        if (moved >= farLimit) {
            // Beyond 1.1 times maxDistance no light line is looked for any more: the line reached
            // is accepted on its white length and black segments, or the search fails.
            const std::vector<VTPoint_<int>>& pixels = probes.pixels(at);
            if (whiteLength(binary, pixels) < 0.5f && blackSegments(binary, pixels, otherPitch) > 2) {
                shiftLine(line, side, 1);
                return true;
            }
            return false;
        }
        if (valueAt(at) < threshold) {
            bool clear = true;
            // A light line may be just a gap between modules, so lines half, one and one and a
            // half steps ahead must be light too. Past maxDistance the light line alone is enough.
            for (int further : {n >> 1, n, (3 * n) >> 1})
                clear = clear && valueAt(at + further) < threshold;
            if (clear || moved > maxDistance) {
                for (int k = 1; k <= n; ++k) {
                    // Looks back for the nearest dark line and stops one pixel outside it: if the
                    // third line back is dark, line moves back by 2. With none dark within the
                    // step, the search goes on.
                    if (valueAt(at - k) > threshold) {
                        shiftLine(line, side, 1 - k);
                        return true;
                    }
                }
            }
        }
        moved += n;
    }
}

bool MXSampler::isLineInCodeArea(const VTMatrix& binary, const VTPoint_<int>& p, const VTPoint_<int>& q)
{
    if (!binary.isValidPoint(p.x, p.y) || !binary.isValidPoint(q.x, q.y))
        return false;
    const VTPoint_<int> line[2] = {p, q};
    const std::vector<VTPoint_<int>> pixels = linePixels(binary, line);
    // A single dark pixel on the line is enough, but a line of one pixel does not count.
    return pixels.size() >= 2 &&
           std::any_of(pixels.begin(), pixels.end(), [&](const VTPoint_<int>& r) { return pixelAt(binary, r) == 255; });
}

// Fills transform when needsWarp comes out true and rect when it comes out false, so the caller
// must look at needsWarp first. On false neither may be relied on.
bool MXSampler::canCorrectImage(const VTMatrix& grey, const VTMatrix& binary, VTRef<VTMatrix>& transform,
                                VTRect_<int>& rect, const VTPoint_<int>& centre, float colPitch, float rowPitch,
                                bool& needsWarp) const
{
    int tilts[4] = {0, 0, 0, 0};  // top, bottom, left, right
    checkAngle(grey, centre, colPitch, rowPitch, tilts[0], tilts[1], tilts[2], tilts[3], 5);
    needsWarp = tilts[0] != 0 || tilts[1] != 0 || tilts[2] != 0 || tilts[3] != 0;
    const int w = grey.cols();
    const int h = grey.rows();
    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    VTPoint_<int> lines[4][2];
    tiltedLine(lines[0], true, cx, cy - 7.0f * rowPitch, tilts[0], w, h);
    tiltedLine(lines[1], true, cx, cy + 7.0f * rowPitch, tilts[1], w, h);
    tiltedLine(lines[2], false, cx - 5.0f * colPitch, cy, tilts[2], w, h);
    tiltedLine(lines[3], false, cx + 6.0f * colPitch, cy, tilts[3], w, h);
    for (int side = 0; side < 4; ++side) {
        const bool horizontal = side < 2;
        const float pitch = horizontal ? rowPitch : colPitch;
        // The result is not checked: a line whose search failed is used where it stopped. A pitch
        // of 7.6 gives steps of 7 and a maxDistance of 76.
        moveLineToBorder(binary, lines[side], side, static_cast<int>(pitch), static_cast<int>(10.0f * pitch),
                         horizontal ? colPitch : rowPitch);
    }
    auto meet = [&](int a, int b, VTPoint_<float>& out) {
        const VT_LineSegmentEnhanced first(lines[a][0], lines[a][1]);
        const VT_LineSegmentEnhanced second(lines[b][0], lines[b][1]);
        return first.CalcIntersectionOfTwoLines(second, out, -1, -1, 0.0f);
    };
    VTPoint_<float> tl, tr, bl, br;
    if (!meet(0, 2, tl) || !meet(0, 3, tr) || !meet(1, 2, bl) || !meet(1, 3, br))
        return false;
    if (needsWarp) {
        const std::vector<VTPoint_<float>> from = {tl, tr, bl, br};
        // The corners go 3 pixels inside the image's edges, as w - 4 is 3 short of the last
        // column. The order has to match that of from.
        const std::vector<VTPoint_<float>> to = {{3.0f, 3.0f},
                                                 {static_cast<float>(w - 4), 3.0f},
                                                 {3.0f, static_cast<float>(h - 4)},
                                                 {static_cast<float>(w - 4), static_cast<float>(h - 4)}};
        transform = VTTransform::GetPerspectiveTransform(from, to);
        return transform && !transform->empty();
    }
    // Without tilt the lines are level and upright, so three corners give the rectangle. The right
    // and bottom ends are exclusive, hence the + 1: corners at x = 12 and 211 make it 200 wide.
    const int x0 = std::max(0, static_cast<int>(tl.x));
    const int x1 = std::min(w, static_cast<int>(tr.x) + 1);
    const int y0 = std::max(0, static_cast<int>(tl.y));
    const int y1 = std::min(h, static_cast<int>(bl.y) + 1);
    if (x0 >= x1 || y0 >= y1)
        return false;
    rect = VTRect_<int>(x0, y0, x1 - x0, y1 - y0);
    return true;
}

}  // namespace kjq
}  // namespace veltrosan
