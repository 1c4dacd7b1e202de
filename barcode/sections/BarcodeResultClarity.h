#pragma once

#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// How sharp the symbol behind a result was, 0 to 100: the sampler's edge
// contrast against what a perfectly sharp symbol of the result's sampled
// grid and size would show. 0 without a grid or without any light module.
int CalcBarcodeResultClarity(const zxing::Result& result);

}  // namespace kjq
}  // namespace veltrosan
