#pragma once

#include <cstdint>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

// The EAN/UPC formats, with and without UPC-E: the row extension's files
// test both, so out of an unnamed namespace.
constexpr std::uint64_t kEanUpcMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A | BF_UPC_E;
constexpr std::uint64_t kEanUpcFullMask = BF_EAN_13 | BF_EAN_8 | BF_UPC_A;

}  // namespace kjq
}  // namespace veltrosan
