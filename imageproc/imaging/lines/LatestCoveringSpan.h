#pragma once

#include <algorithm>
#include <vector>

namespace veltrosan {

// Spans [begin, end) of integer points over low..high, each with an id,
// taken in rising id order; Latest(p) is the largest id whose span holds p,
// -1 for none. A tree of span pieces: each span marks O(log) nodes and a
// point reads the nodes above it, where a list of thousands of spans would
// be read whole for every point.
class LatestCoveringSpan {
public:
    LatestCoveringSpan() = default;
    LatestCoveringSpan(int low, int high) { Reset(low, high); }

    // Drops every span and spans low..high, keeping the storage.
    void Reset(int low, int high)
    {
        m_low = low;
        m_size = std::max(1, high - low + 1);
        m_latest.assign(static_cast<size_t>(2 * m_size), -1);
    }

    void Cover(int begin, int end, int id)
    {
        int l = std::max(begin, m_low) - m_low + m_size;
        int r = std::min(end, m_low + m_size) - m_low + m_size;
        for (; l < r; l >>= 1, r >>= 1) {
            if (l & 1)
                Mark(l++, id);
            if (r & 1)
                Mark(--r, id);
        }
    }

    int Latest(int point) const
    {
        if (point < m_low || point >= m_low + m_size)
            return -1;
        int latest = -1;
        for (int node = point - m_low + m_size; node >= 1; node >>= 1)
            latest = std::max(latest, m_latest[static_cast<size_t>(node)]);
        return latest;
    }

private:
    void Mark(int node, int id)
    {
        int& v = m_latest[static_cast<size_t>(node)];
        v = std::max(v, id);
    }

    int m_low = 0;
    int m_size = 0;
    std::vector<int> m_latest;
};

}  // namespace veltrosan
