#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;
class KJQOnedRowDecoder;

// Start range [lo, hi] and stop range of a row, false when the fragment
// decoder gives none. Beside the start and stop search, which shares it with
// the EAN/UPC guard pairs.
bool GuardRanges(KJQIFragmentDecoder* fragment, const KJQOnedRowDecoder& row, std::uint64_t f, int* start, int* stop);

}  // namespace kjq
}  // namespace veltrosan
