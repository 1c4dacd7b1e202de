#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace veltrosan {
namespace kjq {

// Element widths counted by value. The module statistics read a set of
// widths only through its counts, so the sets they pool (quarters, halves,
// colours) are sums of a few histograms instead of copies of the widths.
struct WidthHistogram {
    std::vector<int> counts;  // counts[w]: elements of width w
    int total = 0;            // every element, negative widths too

    WidthHistogram() = default;
    explicit WidthHistogram(const std::vector<int>& widths)
    {
        int widest = 0;
        for (int w : widths)
            widest = std::max(widest, w);
        counts.assign(static_cast<std::size_t>(widest) + 1, 0);
        for (int w : widths)
            Add(w);
    }

    void Add(int w)
    {
        ++total;
        if (w < 0)
            return;
        if (static_cast<std::size_t>(w) >= counts.size())
            counts.resize(static_cast<std::size_t>(w) + 1, 0);
        ++counts[static_cast<std::size_t>(w)];
    }

    WidthHistogram& operator+=(const WidthHistogram& other)
    {
        if (other.counts.size() > counts.size())
            counts.resize(other.counts.size(), 0);
        for (std::size_t w = 0; w < other.counts.size(); ++w)
            counts[w] += other.counts[w];
        total += other.total;
        return *this;
    }

    // The bins, grown to hold widest, for a caller that counts many widths
    // at once and adds them to total itself.
    int* BinsUpTo(int widest)
    {
        // Grown bins are value-initialised, so 0: the plain resize appends
        // them, where one with a fill value takes the general insert.
        if (widest >= 0 && static_cast<std::size_t>(widest) >= counts.size())
            counts.resize(static_cast<std::size_t>(widest) + 1);
        return counts.data();
    }

    // Empty again, its bins' storage kept.
    void Clear()
    {
        counts.clear();
        total = 0;
    }

    // Empty again, with bins for the widths 0..most.
    void Reset(int most)
    {
        Clear();
        BinsUpTo(most);
    }

    // The width at place k (from 0) of the counted widths in order; k < total,
    // none of them negative.
    int At(int k) const
    {
        int through = 0;
        for (int width = 0;; ++width) {
            through += counts[static_cast<std::size_t>(width)];
            if (through > k)
                return width;
        }
    }

    // How many counted widths lie within from..to.
    int CountWithin(int from, int to) const
    {
        from = std::max(from, 0);
        to = std::min(to, static_cast<int>(counts.size()) - 1);
        int n = 0;
        for (int width = from; width <= to; ++width)
            n += counts[static_cast<std::size_t>(width)];
        return n;
    }

    // Widest counted width; 0 when none is.
    int Widest() const { return counts.empty() ? 0 : static_cast<int>(counts.size()) - 1; }
};

inline WidthHistogram operator+(const WidthHistogram& a, const WidthHistogram& b)
{
    // Sized for the wider of the two at once.
    WidthHistogram sum;
    sum.counts.reserve(std::max(a.counts.size(), b.counts.size()));
    sum += a;
    sum += b;
    return sum;
}

}  // namespace kjq
}  // namespace veltrosan
