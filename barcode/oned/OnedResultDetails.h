#pragma once

#include <cstdint>

#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

class KJQOnedDecoderBase;

// The one-dimensional details of the decoder's result list, reported as
// format: the start and stop characters of Code 39, Code 93 and Codabar, and
// the EAN/UPC guard positions (ten-thousandths as fractions).
void FillOnedResultDetails(const KJQOnedDecoderBase& decoder, std::uint64_t format, zxing::OneDResultDetails& details);

}  // namespace kjq
}  // namespace veltrosan
