#pragma once

#include <cstdint>
#include <vector>

#include "oned/OneD_Debluring.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// The digits of a deblurred EAN/UPC read (bit c for digit c) whose edge
// twin (1 and 7, 2 and 8: the same centre lines, bars one module wider or
// thinner) fits the widths of the profile better than the read digit does.
// The widths are cut at the mid level of each digit's own stretch of the
// profile, so a brightness gradient that thins the bars under the deblur
// model does not decide the digit. Other formats have none.
std::uint32_t DeblurReadTwinDigits(const double* profile, int length, const std::vector<Bar>& segments,
                                   const zxing::Result& read);

}  // namespace kjq
}  // namespace veltrosan
