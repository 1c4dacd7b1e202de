#pragma once

// The quarter records the module-size statistic writes and its readers take
// back, and the format sets they test.

#include <cstdint>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

// The EAN/UPC formats.
constexpr std::uint64_t kEanUpcFormats = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;

// Fields of one quarter record.
enum QuarterField { kSpaceModule, kBarModule, kSpaceWide, kBarWide, kSpaceNarrow, kBarNarrow };

// True when format names formats of mask only. Inline: the statistic tests
// it for every width set.
inline bool OnlyIn(std::uint64_t format, std::uint64_t mask)
{
    return format != 0 && (format & ~mask) == 0;
}

}  // namespace kjq
}  // namespace veltrosan
