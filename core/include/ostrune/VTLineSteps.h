#pragma once

#include <cstddef>
#include <cstdlib>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// Bresenham's walk from a start point towards an end point: each step moves
// one pixel along the longer axis, and one along the other where the line
// has drifted half a pixel off. Steps() of them reach the end.
class VTLineSteps {
public:
    VTLineSteps(const VTPoint_<int>& start, const VTPoint_<int>& end) : m_x(start.x), m_y(start.y)
    {
        const int adx = std::abs(end.x - start.x), ady = std::abs(end.y - start.y);
        m_majorIsX = adx >= ady;
        m_major = m_majorIsX ? adx : ady;
        m_minor = m_majorIsX ? ady : adx;
        m_sx = start.x < end.x ? 1 : -1;
        m_sy = start.y < end.y ? 1 : -1;
        m_error = 2 * m_minor - m_major;
    }

    // Steps from the start to the end.
    int Steps() const { return m_major; }
    VTPoint_<int> Point() const { return VTPoint_<int>(m_x, m_y); }

    void Advance()
    {
        std::ptrdiff_t unused = 0;
        Advance(unused, 0);
    }

    // Advance that moves an offset into row-major pixels, stride apart a row,
    // along with the point: a pixel pointer walked with no multiply a point.
    void Advance(std::ptrdiff_t& offset, std::ptrdiff_t stride)
    {
        if (m_error > 0) {
            if (m_majorIsX) {
                m_y += m_sy;
                offset += m_sy * stride;
            } else {
                m_x += m_sx;
                offset += m_sx;
            }
            m_error -= 2 * m_major;
        }
        if (m_majorIsX) {
            m_x += m_sx;
            offset += m_sx;
        } else {
            m_y += m_sy;
            offset += m_sy * stride;
        }
        m_error += 2 * m_minor;
    }

    // Whether the n pixels from here on keep to one row (one column for a
    // walk along y): the n - 1 steps after this one move along the longer
    // axis alone. n is at least 2.
    bool Straight(int n) const { return m_error + 2 * (n - 2) * m_minor <= 0; }

    // Whether the walk has runs of n pixels along the longer axis at all:
    // where it has none, Straight(n) never holds.
    bool RunsReach(int n) const { return (n - 1) * m_minor < m_major; }

    // The offset from one pixel to the next along the longer axis.
    std::ptrdiff_t Along(std::ptrdiff_t stride) const { return m_majorIsX ? m_sx : m_sy * stride; }

    // n calls of Advance(offset, stride) at once, when Straight(n + 1)
    // holds: they only move along the longer axis.
    void AdvanceAlong(int n, std::ptrdiff_t& offset, std::ptrdiff_t stride)
    {
        if (m_majorIsX)
            m_x += n * m_sx;
        else
            m_y += n * m_sy;
        offset += n * Along(stride);
        m_error += 2 * n * m_minor;
    }

private:
    // Two ints rather than a point: a point written a coordinate at a time
    // and read whole stalls the store forwarding of every pixel.
    int m_x, m_y;
    bool m_majorIsX = true;
    int m_major = 0, m_minor = 0, m_sx = 1, m_sy = 1, m_error = 0;
};

// Hands visit(i, point) every step-th pixel of the walk from start to end,
// then the end point when the last of them falls short of it: the points of
// a sampled line, as many as its SampledPixelCount(step).
template <typename Visit>
void VisitSampledPixels(const VTPoint_<int>& start, const VTPoint_<int>& end, int step, const Visit& visit)
{
    // A walk of its own stays in registers; one in memory, read whole just
    // after its halves were written, stalls every point.
    VTLineSteps walk(start, end);
    const int blocks = walk.Steps() / step + 1;
    if (step == 1) {
        // Every pixel (the probe lines' walk): one step per point.
        for (int block = 0; block < blocks; ++block) {
            visit(block, walk.Point());
            walk.Advance();
        }
        return;
    }
    VTPoint_<int> last = start;
    for (int block = 0; block < blocks; ++block) {
        last = walk.Point();
        visit(block, last);
        for (int s = 0; s < step; ++s)
            walk.Advance();
    }
    if (!(last == end))
        visit(blocks, end);
}

}  // namespace veltrosan
