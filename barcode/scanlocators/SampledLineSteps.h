#pragma once

#include <cstdlib>

#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The pixels of a sampled pixelation of step 1 from start to end, made one
// at a time after start: a walk along a long ray reads only its first runs.
class SampledLineSteps {
public:
    SampledLineSteps(const VTPoint_<int>& start, const VTPoint_<int>& end) : m_x(start.x), m_y(start.y), m_end(end)
    {
        const int adx = std::abs(end.x - start.x), ady = std::abs(end.y - start.y);
        m_majorIsX = adx >= ady;
        m_major = m_majorIsX ? adx : ady;
        m_minor = m_majorIsX ? ady : adx;
        m_sx = start.x < end.x ? 1 : -1;
        m_sy = start.y < end.y ? 1 : -1;
        m_e = 2 * m_minor - m_major;
    }

    // The next pixel; false past the end.
    bool Next(VTPoint_<int>& q)
    {
        if (m_done < m_major) {
            if (m_e > 0) {
                if (m_majorIsX)
                    m_y += m_sy;
                else
                    m_x += m_sx;
                m_e -= 2 * m_major;
            }
            if (m_majorIsX)
                m_x += m_sx;
            else
                m_y += m_sy;
            m_e += 2 * m_minor;
            ++m_done;
            q = VTPoint_<int>(m_x, m_y);
            return true;
        }
        // The pixelation closes on the end point when its steps miss it.
        if (m_done == m_major && !(VTPoint_<int>(m_x, m_y) == m_end)) {
            ++m_done;
            q = m_end;
            return true;
        }
        return false;
    }

private:
    int m_x, m_y;
    VTPoint_<int> m_end;
    bool m_majorIsX = true;
    int m_major = 0, m_minor = 0, m_sx = 1, m_sy = 1, m_e = 0, m_done = 0;
};

}  // namespace kjq
}  // namespace veltrosan
