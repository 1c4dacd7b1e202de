#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

// KJQIFragmentDecoder::FilterPattern without tolerance as one mask test, for
// characters of three bars and three spaces: byte g of a row's mask holds the
// positions its key feature g accepts (all of them for a feature that does
// not decide), and a character sets in byte g the position of its own
// element g. A row is filtered out when (mask & positions) != positions.
constexpr std::uint32_t StrictFeatureMask(const int* feature)
{
    std::uint32_t mask = 0;
    for (int g = 0; g < 4; ++g) {
        const int type = feature[3 * g];
        const int a = feature[3 * g + 1];
        const int b = feature[3 * g + 2];
        const std::uint32_t accepted = type < 0 ? 0xFFu : (1u << a) | (type == 0 ? 1u << b : 0u);
        mask |= accepted << (8 * g);
    }
    return mask;
}

// The positions of the widest and narrowest bar and space of a character by
// its SortedBarAndSpaceIdx order (the elements FilterPattern reads).
constexpr std::uint32_t FeaturePositions(const int* order)
{
    return (1u << order[0]) | (1u << order[2]) << 8 | (1u << order[3]) << 16 | (1u << order[5]) << 24;
}

}  // namespace kjq
}  // namespace veltrosan
