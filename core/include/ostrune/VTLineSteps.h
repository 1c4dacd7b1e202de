#pragma once

#include <cstdlib>

#include "ostrune/VTPoint.h"

namespace veltrosan {

// Bresenham's walk from a start point towards an end point: each step moves
// one pixel along the longer axis, and one along the other where the line
// has drifted half a pixel off. Steps() of them reach the end.
class VTLineSteps {
public:
    VTLineSteps(const VTPoint_<int>& start, const VTPoint_<int>& end) : m_point(start)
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
    const VTPoint_<int>& Point() const { return m_point; }

    void Advance()
    {
        if (m_error > 0) {
            if (m_majorIsX)
                m_point.y += m_sy;
            else
                m_point.x += m_sx;
            m_error -= 2 * m_major;
        }
        if (m_majorIsX)
            m_point.x += m_sx;
        else
            m_point.y += m_sy;
        m_error += 2 * m_minor;
    }

private:
    VTPoint_<int> m_point;
    bool m_majorIsX = true;
    int m_major = 0, m_minor = 0, m_sx = 1, m_sy = 1, m_error = 0;
};

}  // namespace veltrosan
