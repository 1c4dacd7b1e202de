#pragma once

#include "ostrune/VTLineSteps.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// The pixels of a sampled pixelation of step 1 from start to end, made one
// at a time after start: a walk along a long ray reads only its first runs.
class SampledLineSteps {
public:
    SampledLineSteps(const VTPoint_<int>& start, const VTPoint_<int>& end) : m_line(start, end), m_end(end) {}

    // The next pixel; false past the end.
    bool Next(VTPoint_<int>& q)
    {
        if (m_done < m_line.Steps()) {
            m_line.Advance();
            ++m_done;
            q = m_line.Point();
            return true;
        }
        // The pixelation closes on the end point when its steps miss it.
        if (m_done == m_line.Steps() && !(m_line.Point() == m_end)) {
            ++m_done;
            q = m_end;
            return true;
        }
        return false;
    }

private:
    VTLineSteps m_line;
    VTPoint_<int> m_end;
    int m_done = 0;
};

}  // namespace kjq
}  // namespace veltrosan
