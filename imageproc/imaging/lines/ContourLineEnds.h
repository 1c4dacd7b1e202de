#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "falvex/VT_ContourLine.h"

namespace veltrosan {

// How many ends of one contour's lines lie at each contour point index. A
// line end asks whether another line ends within one index of it at once
// instead of asking every line: a contour traced round noise gives thousands.
// A line's ends are taken back before they move and counted again after.
class ContourLineEnds {
public:
    // n: the contour's point count. The table spans every index the ends
    // may take, those of the lines given and 0..n-1, and one more each side.
    ContourLineEnds() = default;
    ContourLineEnds(const std::vector<VT_ContourLine>& lines, int n) { Reset(lines, n); }

    // Counts the ends of lines afresh, keeping the storage.
    void Reset(const std::vector<VT_ContourLine>& lines, int n)
    {
        int low = 0, high = n - 1;
        for (const VT_ContourLine& line : lines)
            for (int end : {line.GetStartIndexOfContour(), line.GetEndIndexOfContour()}) {
                low = std::min(low, end);
                high = std::max(high, end);
            }
        m_first = low - 1;
        m_count.assign(static_cast<size_t>(high - m_first + 2), 0);
        for (const VT_ContourLine& line : lines)
            Count(line, 1);
    }

    // sign 1 counts the line's two ends, -1 takes them back.
    void Count(const VT_ContourLine& line, int sign)
    {
        m_count[Slot(line.GetStartIndexOfContour())] += sign;
        m_count[Slot(line.GetEndIndexOfContour())] += sign;
    }

    // Whether a counted line other than line starts or ends within one index
    // of end; line itself is counted.
    bool OtherEndNear(const VT_ContourLine& line, int end) const
    {
        int near = At(end - 1) + At(end) + At(end + 1);
        for (int own : {line.GetStartIndexOfContour(), line.GetEndIndexOfContour()})
            near -= std::abs(own - end) <= 1 ? 1 : 0;
        return near > 0;
    }

private:
    size_t Slot(int index) const { return static_cast<size_t>(index - m_first); }
    int At(int index) const
    {
        return index < m_first || Slot(index) >= m_count.size() ? 0 : m_count[Slot(index)];
    }

    int m_first = -1;
    std::vector<int> m_count;
};

}  // namespace veltrosan
