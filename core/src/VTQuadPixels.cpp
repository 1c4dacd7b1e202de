// Scan-line fill of a working quadrilateral.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ostrune/VTQuad.h"

namespace veltrosan {

namespace {

// CalcX and CalcY hand this back for an edge that runs along the scan line, so a result must be
// compared with it before it is used as a coordinate.
constexpr float kNoCrossing = VT_LineSegmentEnhanced::kUnsetFloat;

// Crossings far off the image are clamped before they become ints.
int Truncate(float v)
{
    // Converting a float outside the range of int is undefined in C++. The limit of 2,000,000,000
    // lies below the largest 32-bit int, 2,147,483,647.
    if (v > 2.0e9f)
        return 2000000000;
    if (v < -2.0e9f)
        return -2000000000;
    return static_cast<int>(v);
}

struct ScanAxis {
    bool columns;  // scan lines are columns (x = h), crossings are y values

    int Along(const VTPoint_<int>& p) const { return columns ? p.x : p.y; }
    int Across(const VTPoint_<int>& p) const { return columns ? p.y : p.x; }
    VTPoint_<int> Point(int line, int value) const
    {
        return columns ? VTPoint_<int>(line, value) : VTPoint_<int>(value, line);
    }
    float Crossing(const VT_LineSegmentEnhanced& edge, int h) const
    {
        return columns ? edge.CalcY(h) : edge.CalcX(h);
    }
};

}  // namespace

// Appends to out, without clearing it, the pixels covered on a grid reduced by 2^shift, and
// returns the length of the longest span built from crossings, in reduced pixels. Width and height
// are in unreduced pixels, and -1 means no limit. A bad shift or a quad beyond the image gives 0
// and leaves out as it was.
int VT_Quad::GetAllPixels(std::vector<VTPoint_<int>>& out, VT_Pixelate_Mode mode, int shift, int width,
                          int height) const
{
    // From 31 on, 1 << shift would not fit a 32-bit int.
    if (shift < 0 || shift > 30)
        return 0;
    int minX = m_vertices[0].x, maxX = minX, minY = m_vertices[0].y, maxY = minY;
    for (const VTPoint_<int>& v : m_vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const bool bounded = width != -1 && height != -1;
    if (bounded && (maxX < 0 || maxY < 0 || width < minX || height < minY))
        return 0;

    bool anyLength = false;
    for (const VT_LineSegmentEnhanced& edge : m_edges)
        anyLength = anyLength || !(edge.startPoint == edge.endPoint);
    // The scan skips edges of zero length, so a quad shrunk to one point would yield nothing
    // there; it becomes a single pixel here.
    if (!anyLength) {
        out.emplace_back(m_vertices[0].x >> shift, m_vertices[0].y >> shift);
        return 1;
    }

    // Scans along the longer side of the bounding box: a quad 40 wide and 10 high is cut into
    // columns. A tie goes to rows.
    const ScanAxis axis{(maxX - minX) > (maxY - minY)};
    const int scanBound = axis.columns ? width : height;   // along the scan axis
    const int crossBound = axis.columns ? height : width;  // along each scan line
    const int lower = std::max(axis.columns ? minX : minY, 0);
    int upper = axis.columns ? maxX : maxY;
    if (scanBound != -1)
        upper = std::min(upper, scanBound - 1);
    const int stepSize = 1 << shift;

    int longest = 0;
    bool firstLine = true;
    // A few entries a scan line (each of the four edges crosses once, and
    // up to twice before the next line); kept per thread, as quads are
    // pixelated by the thousand.
    thread_local std::vector<float> crossings;
    thread_local std::vector<float> nextCrossings;
    thread_local std::vector<int> values;
    // Lines start at the multiple of the step at or below lower: with shift 2 and lower 13 they
    // are 12, 16, 20. The 64-bit counter keeps the last addition from overflowing when upper is
    // near the int limit.
    for (long long hh = (static_cast<long long>(lower) >> shift) << shift; hh <= upper; hh += stepSize) {
        const int h = static_cast<int>(hh);
        const int line = h >> shift;
        // The buffers outlive the call, so they still hold the entries of the line before, or of
        // another quad.
        crossings.clear();
        nextCrossings.clear();
        bool lineDone = false;
        for (const VT_LineSegmentEnhanced& edge : m_edges) {
            if (edge.startPoint == edge.endPoint)
                continue;
            const int lo = std::min(axis.Along(edge.startPoint), axis.Along(edge.endPoint));
            const int hi = std::max(axis.Along(edge.startPoint), axis.Along(edge.endPoint));
            const bool containsH = lo <= h && h <= hi;
            int at = h;
            bool evaluated = containsH;
            // The first line may lie before the quad: at h 12 no edge of a quad starting at 13
            // contains h. Such edges are evaluated at lower, 13, instead.
            if (firstLine && (containsH || (lo <= lower && lower <= hi))) {
                evaluated = true;
                at = lower;
            }
            if (evaluated) {
                const float crossing = axis.Crossing(edge, at);
                if (crossing == kNoCrossing) {
                    // The edge runs along this scan line: take its own pixels.
                    int from = std::max(std::min(axis.Across(edge.startPoint), axis.Across(edge.endPoint)), 0);
                    from = (from >> shift) << shift;
                    int to = std::max(axis.Across(edge.startPoint), axis.Across(edge.endPoint));
                    if (crossBound != -1)
                        to = std::min(to, crossBound - 1);
                    // With shift 2, an edge from 13 to 21 starts at 12 and gives 12, 16 and 20,
                    // which are stored as 3, 4 and 5.
                    for (long long c = from; c <= to; c += stepSize)
                        out.push_back(axis.Point(line, static_cast<int>(c) >> shift));
                    lineDone = true;
                    break;
                }
                crossings.push_back(crossing);
            }
            // A reduced line stands for 2^shift source lines, so the edges are also sampled at the
            // next scan line.
            if (shift > 0) {
                const long long next = hh + stepSize;
                if (lo <= next && next <= hi) {
                    const float c = axis.Crossing(edge, static_cast<int>(next));
                    if (c != kNoCrossing)
                        nextCrossings.push_back(c);
                }
                // An edge that starts between two scan lines, say at 14 between 12 and 16, adds
                // its starting corner, which neither line would show. An edge starting at lower
                // was already evaluated there on the first line.
                if (h < lo && lo < next && lo != lower) {
                    const float c = axis.Crossing(edge, lo);
                    if (c != kNoCrossing)
                        nextCrossings.push_back(c);
                }
            }
        }
        firstLine = false;
        if (lineDone || crossings.empty())
            continue;

        // Taken before the widening below, which may add a second entry; a line with one true
        // crossing gets no rounding offset later.
        const std::size_t n = crossings.size();
        std::sort(crossings.begin(), crossings.end());
        if (shift > 0 && !nextCrossings.empty()) {
            // Widen the span to what the edges cover up to the next scan line.
            std::sort(nextCrossings.begin(), nextCrossings.end());
            const float last = std::max(crossings.back(), nextCrossings.back());
            crossings[0] = std::min(crossings[0], nextCrossings[0]);
            if (n == 1)
                crossings.push_back(last);
            else
                crossings.back() = last;
            // With two spans, the inner ends must widen as well: 2, 5, 9, 12 with 1, 6, 8, 14
            // becomes 1, 6, 8, 14.
            if (crossings.size() == 4 && nextCrossings.size() == 4) {
                crossings[0] = std::min(crossings[0], nextCrossings[0]);
                crossings[2] = std::min(crossings[2], nextCrossings[2]);
                crossings[1] = std::max(crossings[1], nextCrossings[1]);
                crossings[3] = std::max(crossings[3], nextCrossings[3]);
            }
        }

        values.clear();
        for (std::size_t i = 0; i < crossings.size(); ++i) {
            const bool closing = (i % 2 == 1) || i + 1 == crossings.size();
            float v = crossings[i];
            // For crossings 10.6 and 14.2, sampled mode rounds the start to 11 and cuts the end to
            // 14, while connected mode gives 10 to 15.
            if (n > 1) {
                if (mode == VPM_SAMPLED_LINE && !closing)
                    v += 0.5f;
                else if (mode == VPM_CONNECTED_LINE && closing)
                    v += 0.9f;
            }
            values.push_back(Truncate(v));
        }
        // Two edges meeting at a corner give the same value twice. Left in, 3, 3, 9, 9 would be
        // read as two single pixels instead of the span from 3 to 9.
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (int& v : values) {
            // Clamping comes before the shift because the bounds are in source pixels: at shift 2
            // and bound 100, 250 becomes 99 and then 24.
            v = std::max(v, 0);
            if (bounded)
                v = std::min(v, crossBound - 1);
            v >>= shift;
        }

        auto appendSpan = [&](int from, int to) {
            for (int v = from; v <= to; ++v)
                out.push_back(axis.Point(line, v));
        };
        // Four distinct values mean the line cuts the quad in two separate spans. With fewer, one
        // span runs from the first to the last, and a single value gives one pixel.
        if (values.size() >= 4) {
            appendSpan(values[0], values[1]);
            appendSpan(values[2], values[3]);
            longest = std::max({longest, values[1] - values[0] + 1, values[3] - values[2] + 1});
        } else {
            appendSpan(values.front(), values.back());
            longest = std::max(longest, values.size() == 1 ? 1 : values.back() - values.front() + 1);
        }
    }
    return longest;
}

}  // namespace veltrosan
