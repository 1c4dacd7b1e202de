#pragma once

#include <cstdint>

namespace veltrosan {
namespace kjq {

class KJQIFragmentDecoder;

// The character decoder of a DataBar format value: Omnidirectional and
// Stacked Omnidirectional share one, Expanded and Expanded Stacked another,
// Limited has its own; null for Truncated, Stacked and every other value.
KJQIFragmentDecoder* DataBarFragmentDecoderOf(std::uint64_t format);

}  // namespace kjq
}  // namespace veltrosan
