#pragma once

// The mode message of a zint Aztec grid.

#include <vector>

#include "testsupport/ModuleGrids.h"

namespace symboltools {

// What the module sampler would read from the mode message around the
// bull's-eye: compact symbols have a light ring at distance 5 only when they
// are full-size.
struct ModeMessage {
    bool compact;
    int layers;
    int dataCodewords;
};

inline std::vector<int> ringBits(const Grid& g, int radius, bool skipCentre)
{
    const int c = static_cast<int>(g.size()) / 2;
    std::vector<int> span;
    for (int d = -(radius - 2); d <= radius - 2; ++d)
        if (!(skipCentre && d == 0))
            span.push_back(d);
    std::vector<int> bits;
    auto at = [&](int x, int y) { return g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ? 1 : 0; };
    for (int d : span)
        bits.push_back(at(c + d, c - radius));
    for (int d : span)
        bits.push_back(at(c + radius, c + d));
    for (int d : span)
        bits.push_back(at(c - d, c + radius));
    for (int d : span)
        bits.push_back(at(c - radius, c - d));
    return bits;
}

inline int modeBits(const std::vector<int>& bits, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i)
        v = (v << 1) | bits[static_cast<std::size_t>(i)];
    return v;
}

inline ModeMessage readModeMessage(const Grid& g)
{
    const int c = static_cast<int>(g.size()) / 2;
    bool lightRing = true;
    for (int d = -5; d <= 5; ++d)
        lightRing = lightRing && !g[static_cast<std::size_t>(c - 5)][static_cast<std::size_t>(c + d)];
    if (!lightRing) {
        std::vector<int> bits = ringBits(g, 5, false);
        return {true, modeBits(bits, 0, 2) + 1, modeBits(bits, 2, 6) + 1};
    }
    std::vector<int> bits = ringBits(g, 7, true);
    return {false, modeBits(bits, 0, 5) + 1, modeBits(bits, 5, 11) + 1};
}

}  // namespace symboltools
