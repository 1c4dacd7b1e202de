#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace veltrosan {
namespace kjq {

// The run widths of one colour counted by width: what the extension asks of
// their sorted list (a width at a place, how many lie in a range) without
// sorting it. A text row taken for a code gives hundreds of widths over a
// few dozen values.
class RunWidthCounts {
public:
    // None counted, with room for the widths 0..most.
    void Reset(int most)
    {
        m_counts.assign(static_cast<size_t>(std::max(most, 0)) + 1, 0);
        m_size = 0;
    }
    // A width within 0..most of the last Reset.
    void Add(int width)
    {
        ++m_counts[static_cast<size_t>(width)];
        ++m_size;
    }
    size_t Size() const { return m_size; }
    // The width at place k (from 0) of the sorted list; k < Size().
    int At(size_t k) const
    {
        size_t through = 0;
        int width = 0;
        for (;; ++width) {
            through += static_cast<size_t>(m_counts[static_cast<size_t>(width)]);
            if (through > k)
                return width;
        }
    }
    // How many widths lie within from..to.
    int CountWithin(int from, int to) const
    {
        from = std::max(from, 0);
        to = std::min(to, static_cast<int>(m_counts.size()) - 1);
        int n = 0;
        for (int width = from; width <= to; ++width)
            n += m_counts[static_cast<size_t>(width)];
        return n;
    }

private:
    std::vector<int> m_counts;
    size_t m_size = 0;
};

}  // namespace kjq
}  // namespace veltrosan
