#pragma once

#include <vector>

#include "oned/DeblurResultBar.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// One candidate of one-dimensional deblur decoding: the result and the bars
// of the deblurred row it was read from.
struct DeblurDecodeResultInfo {
    VTRef<zxing::Result> result;
    std::vector<DeblurResultBar> bars;
};

}  // namespace kjq
}  // namespace veltrosan
